#include "mcusim/CommandNames.h"

namespace mcusim {

namespace {

constexpr int kAnyValue = -1;

struct CommandRow {
    int command;
    int value;  // kAnyValue: the value is a parameter
    const char* meaning;
};

// Searched top to bottom: the direction keys come before the panel-key rows they overlap.
constexpr CommandRow kCommands[] = {
    {3, 3, "direction key (value 3)"},
    {3, 4, "direction key (value 4)"},
    {1, kAnyValue, "panel key, group 1"},
    {2, kAnyValue, "panel key, group 2"},
    {3, kAnyValue, "panel key, group 3"},
    {4, kAnyValue, "panel key, group 4"},
    {5, 2, "send the whole display again"},
    {5, 3, "panel key released"},
    {5, 6, "screen frame acknowledged"},
    {6, 0, "start sending"},
    {6, 17, "bootloader did not answer"},
    {7, 1, "trip window shown"},
    {7, 2, "trip window hidden"},
    {30, kAnyValue, "centre-key type"},
    {225, kAnyValue, "centre-key type, confirmation"},
    {31, kAnyValue, "car type"},
    {224, kAnyValue, "car type, confirmation"},
    {47, 34, "enter the bootloader"},
    {208, 221, "enter the bootloader, confirmation"},
};

}  // namespace

const char* CommandMeaning(uint8_t command, uint8_t value) {
    for (const CommandRow& row : kCommands) {
        if (row.command == command && (row.value == kAnyValue || row.value == value))
            return row.meaning;
    }
    return "unknown command";
}

}  // namespace mcusim
