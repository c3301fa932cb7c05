// Process entry: the program's folder becomes the current folder, then the application runs.
#include "app/AppDelegate.h"

int main(int argc, char** argv) { return engine::runProgram(argc, argv); }
