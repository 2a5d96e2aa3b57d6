// Provisional: replaced by the tutorial.
#include "Tutorial/Tutorial.hpp"

Tutorial& Tutorial::get() {
    static Tutorial tutorial;
    return tutorial;
}
