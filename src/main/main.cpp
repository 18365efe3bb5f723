/*
 * Hands the command line to runApplication and returns its result.
 */
#include "lib/Application.h"

int main(int argc, char** argv) { return quillory::runApplication(argc, argv); }
