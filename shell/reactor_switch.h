#pragma once
// Process-wide switch of the reactor notifications: 1 between the module's
// load and unload messages. A notification clears it while it runs so that
// notifications caused meanwhile do nothing.
extern int reactorNotificationsEnabled;
