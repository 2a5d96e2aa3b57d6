/*
 * Hands the command line to runCli and returns its exit code.
 */
#include "server/App/Instance.hpp"

int main(int argc, char** argv) {
    return server::runCli(argc, argv);
}
