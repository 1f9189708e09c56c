/*
 * Hands the command line to qm::run and exits with its result.
 */
#include "app/host.h"

int main(int argc, char** argv) { return qm::run(argc, argv); }
