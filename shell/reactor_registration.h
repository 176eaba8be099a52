#pragma once
// Registration of the persistent reactor class on load and its deletion on
// unload. Defined with the class (reactor/); the load and unload steps only
// call them.
void RegisterNetReactorClass();
void DeleteNetReactorClass();
