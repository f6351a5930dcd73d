#pragma once
#include <QSettings>

// Settings on an INI file written only through the checked save: what is left unwritten when the
// object goes is written then, and values the disk refused are not kept for later readers.
class CheckedSettings : public QSettings
{
public:
    explicit CheckedSettings(const QString &path);
    // Keeps CheckedSave::LastError() as the caller's last save left it, unless the write left
    // for this end is refused itself: a caller words its message once the object is gone.
    ~CheckedSettings() override;

    // The errno of this object's last save when it was refused; 0 after one that stored.
    int Refusal() const { return m_refusal; }

protected:
    bool event(QEvent *event) override;

private:
    friend class CheckedSave;
    int m_refusal = 0;
};
