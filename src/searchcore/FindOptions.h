#pragma once

#include <QFlags>

// What a search looks at and how; the find dialog builds them from its controls.
enum TFindOption {
    foCaseSensitive = 0x01,
    foWholeWord = 0x02,
    foBackward = 0x04,
    foSelected = 0x08,
    foFromCursor = 0x10,
    foFindInDados = 0x20,
};
Q_DECLARE_FLAGS(TFindOptions, TFindOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFindOptions)
