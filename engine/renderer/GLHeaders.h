#pragma once
// GL entry points come through GLEW (loaded by the window when it creates the context).
#include <GL/glew.h>
