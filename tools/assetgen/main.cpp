/*
 * Reads the command line as pairs of flag and value into Options and hands them to runGenerator,
 * whose result becomes the exit status. A flag without a value, an unknown flag or an empty
 * required path prints the usage text and gives status 2.
 */
#include "assetgen/Generator.hpp"

#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: assetgen --out DATA_DIR --work WORK_DIR --items ITEM_LIST --lame LAME_PATH "
                 "--contact-sheet PNG [--threads N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    assetgen::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--out")
            o.out = value;
        else if (arg == "--work")
            o.work = value;
        else if (arg == "--items")
            o.items = value;
        else if (arg == "--lame")
            o.lame = value;
        else if (arg == "--contact-sheet")
            o.contactSheet = value;
        else if (arg == "--threads")
            o.threads = static_cast<unsigned>(std::stoul(value));
        else
            return usage();
    }
    // The encoder name and the thread count are left out because Options gives both a default.
    if (o.out.empty() || o.work.empty() || o.items.empty() || o.contactSheet.empty())
        return usage();
    return assetgen::runGenerator(o);
}
