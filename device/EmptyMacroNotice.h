#pragma once
// Which macros without events a key write names after giving their keys or buttons their own
// key or function. Each is named once while the same configuration is written; it is named
// again after another configuration was written, or after it held events in between. One rule
// for the keyboard and both mouse families.
#include <QString>
#include <QStringList>

class EmptyMacroNotice
{
public:
    // config: the configuration this write sent. written: the macros without events whose keys
    // or buttons this write gave their own key or function, in the order to name them. empty:
    // every macro without events the configuration names, written now or not. The result: those
    // of `written` not named before, empty when nothing is to be said.
    QStringList Take(const QString &config, const QStringList &written, const QStringList &empty);

private:
    QString m_config;
    QStringList m_told;
};
