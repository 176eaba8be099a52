#pragma once
// Registration of the persistent reactor class with the host's class
// registry, and its deletion.

// Registers the class unless this module's registration is still in place;
// a foreign class of the same name ends the host.
void RegisterNetReactorClass();
// Deletes the class from the host's class registry.
void DeleteNetReactorClass();
