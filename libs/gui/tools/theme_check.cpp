// gui_theme_check FILE [--require NAME,NAME,...]: loads a theme and lists its sections.
#include "gui/Exception.hpp"
#include "gui/Theme.hpp"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--require"))
    {
        std::cerr << "usage: gui_theme_check FILE [--require NAME,NAME,...]\n";
        return 2;
    }
    gui::Theme theme;
    try
    {
        theme.load(argv[1]);
    }
    catch (const gui::Exception& e)
    {
        std::cerr << e.what() << '\n';
        return 1;
    }
    for (const gui::String& section : theme.getSections())
        std::cout << section << '\n';
    int status = 0;
    if (argc == 4)
    {
        for (const gui::String& name : gui::String(argv[3]).split(U','))
        {
            const gui::String trimmed = name.trim();
            if (!trimmed.empty() && !theme.getRendererNoThrow(trimmed))
            {
                std::cerr << argv[1] << ": missing section \"" << trimmed << "\"\n";
                status = 1;
            }
        }
    }
    return status;
}
