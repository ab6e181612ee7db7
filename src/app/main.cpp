/*
 * Hands the command line to kestrel::Main and returns its result.
 */
#include "app/App.h"

int main(int argc, char** argv) { return kestrel::Main(argc, argv); }
