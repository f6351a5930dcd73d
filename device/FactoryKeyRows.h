#pragma once
// The buttons of a mouse's factory profile (UserConfig/Base/Base.xml of its product folder), as
// the key-definition page shows them after a restore, for the workers that give them to the mouse.
#include "device/MouseMacroSet.h"
#include "mouse/MouseKeyRow.h"

#include <QList>
#include <QString>

// The rows in the page's order (pictures in name order, rows in row order); the macros they name
// are added to macros.empty, as a restore sends no macro data and such a button keeps its own
// function. Empty without the profile or for a folder that is not one path component.
QList<MouseKeyRow> FactoryKeyRows(const QString &productFolder, MouseMacroSet &macros);
