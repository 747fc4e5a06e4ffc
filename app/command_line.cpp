#include "command_line.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Qt's standard options, with a value or without; either may be given with "--" as well.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

std::string_view QtOptionName(std::string_view word) {
    if (word.starts_with("--")) {
        return word.substr(2);
    }
    return word.starts_with('-') ? word.substr(1) : std::string_view();
}

template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& list, std::string_view name) {
    for (const std::string_view entry : list) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

void PrintUsage(std::FILE* out, const TCommandLineHelp& help) {
    if (help.Operand != nullptr) {
        std::fprintf(out, "Использование: %s %s\n               %s --help | --version\n",
                     help.Program, help.Operand, help.Program);
    } else {
        std::fprintf(out, "Использование: %s [--help | --version]\n", help.Program);
    }
}

int Refuse(const TCommandLineHelp& help, const char* problem, std::string_view word) {
    std::fprintf(stderr, "%s: %s: %.*s\n", help.Program, problem, static_cast<int>(word.size()),
                 word.data());
    PrintUsage(stderr, help);
    return 2;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv, const TCommandLineHelp& help) {
    std::string_view asked;
    int operands = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const std::string_view qtName = help.QtOptions ? QtOptionName(word) : std::string_view();
        if (word == "--help" || word == "-h" || word == "--version") {
            if (!asked.empty()) {
                return Refuse(help, "лишний параметр", word);
            }
            asked = word;
        } else if (Listed(kQtOptionsWithValue, qtName)) {
            if (++i == argc) {
                return Refuse(help, "нет значения параметра", word);
            }
        } else if (Listed(kQtFlags, qtName)) {
            // Qt's to take.
        } else if (help.Operand != nullptr && !word.starts_with('-') && operands == 0) {
            ++operands;
        } else {
            return Refuse(help, "неизвестный параметр", word);
        }
    }
    if (asked == "--version") {
        std::printf("%s " ZVONAR_VERSION "\n", help.Program);
        return 0;
    }
    if (!asked.empty()) {
        PrintUsage(stdout, help);
        std::printf(
            "%s\n\n"
            "  --help, -h   эта справка\n"
            "  --version    версия программы\n",
            help.Summary);
        return 0;
    }
    return std::nullopt;
}
