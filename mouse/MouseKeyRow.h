#pragma once
// What a mouse worker needs of one button row, copied on the GUI thread so that a worker thread
// never reads the row widgets while the page changes them.
#include <QList>
#include <QString>

#include <cstdint>

struct MouseKeyRow
{
    uint16_t sendAddress = 8; // the device's key index of the button
    uint8_t valueType = 0;    // 0 key code, 1 macro; other values are skipped by the writers
    QString currentCode;      // assigned code when not empty, else the default code
    QString reName;           // the macro name of a macro row
    QString defaultCode;      // the button's own function, played in place of a macro with no events
};

struct MouseKeySnapshot
{
    QList<MouseKeyRow> rows; // every column's rows, columns in name order, rows in row order
    uint8_t selectedKey = 0; // the button changed last; 0xFF = all buttons back to defaults
    bool allKeys = false;    // a whole configuration was chosen: every button changed
    QString config;          // the configuration the rows belong to (one being chosen included)
    uint64_t ticket = 0;     // which send of the page this copy answers (0: none yet)
    bool choice = false;     // sent for a configuration choice: the page tells the user its outcome
};

// How a mouse's key write ended, reported by the worker to the page.
struct MouseKeyWriteEnd
{
    enum State { Written, NothingWritten, PartlyWritten };
    uint64_t ticket = 0;
    State state = Written;
    uint reasonTextId = 0; // why nothing or only a part was written; 0 when not known
};
