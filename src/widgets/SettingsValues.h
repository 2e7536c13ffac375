#pragma once

#include <QString>
#include <optional>

class SettingsHandle;

// Lenient readers for values in the open key that may have been written as text
// (by hand, or by older versions). nullopt when missing or unreadable, never a throw.
namespace SettingsValues {

// Integer values as they are; text "TRUE"/"YES"/"Y" and "FALSE"/"NO"/"N" in any case;
// text holding a whole number counts like an integer (non-zero = true).
std::optional<bool> readTruth(const SettingsHandle& handle, const QString& name);

// Integer values as they are, or text holding a whole number.
std::optional<int> readWhole(const SettingsHandle& handle, const QString& name);

} // namespace SettingsValues
