/*
 * Reads settings values stored either as integers or as text, and returns nullopt instead of a
 * default when a value is missing or cannot be parsed.
 */
#include "SettingsValues.h"

#include "SettingsStore.h"

namespace SettingsValues {

std::optional<int> readWhole(const SettingsHandle& handle, const QString& name)
{
    if (!handle.valueExists(name))
        return std::nullopt;
    if (handle.isIntegerValue(name))
        return handle.readInteger(name);
    bool ok = false;
    // Text is trimmed first: " 42 " gives 42, while "4.2" or empty text fails.
    const int value = handle.readString(name).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> readTruth(const SettingsHandle& handle, const QString& name)
{
    if (!handle.valueExists(name))
        return std::nullopt;
    if (!handle.isIntegerValue(name)) {
        const QString text = handle.readString(name).trimmed().toUpper();
        if (text == u"TRUE" || text == u"YES" || text == u"Y")
            return true;
        if (text == u"FALSE" || text == u"NO" || text == u"N")
            return false;
    }
    // Integers and unrecognised text both fall through to here: text "2" gives true, text "maybe"
    // gives nullopt.
    const std::optional<int> number = readWhole(handle, name);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

} // namespace SettingsValues
