// Forms of this folder are registered from clients/Formulare.cpp.
