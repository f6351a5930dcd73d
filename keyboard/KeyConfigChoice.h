#pragma once
#include "app/NestedWait.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

// Makes a user configuration the keyboard's own, all or nothing: every layer goes to the
// keyboard one key write at a time, and only once it has taken the last one is the choice
// stored ("default/UserConfig"). A refused layer, or a name that cannot be stored, puts the
// configuration before back on the keyboard; the chosen file itself is never written.
class KeyConfigChoice : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QString userConfigDir; // the product's "UserConfig" folder
        QString macroDir;      // the product's macro folder
        QString dataIni;       // the product data INI
        QStringList layerNames;
        QString product;
    };

    explicit KeyConfigChoice(QObject *parent = nullptr);
    ~KeyConfigChoice() override;

    // Starts choosing; false when refused before anything was sent, with *refusal the text
    // that says why (empty while another choice runs, 777 while a write of the last one is
    // still queued: it reads the staged copies).
    bool Start(const Setup &setup, const QString &name, QString *refusal);
    bool Running() const { return m_running; }
    // True for the copy a choice puts back: its refusal is said by the choice, not by the keyboard.
    static bool IsPutBack(const QString &file);
    // True for every copy a choice sends: a refusal of one before anything was sent is said by
    // the choice, which names the configuration.
    static bool SaysUnsent(const QString &file);
    // True, once, when a choice in this folder was cut (the program ended, the keyboard went or
    // did not take the configuration before back): the keyboard may hold parts of two.
    static bool TakeCut(const QString &userConfigDir);
    void SetAnswerTimeout(int ms) { m_timeoutMs = ms; }
    // Stops following the keyboard's answers: nothing more is sent and nothing is stored. The
    // staged copies stay until the next choice: the write already queued still reads what it
    // was given, and says nothing of a file gone. A choice abandoned on its way counts as cut.
    void Abandon();

    // A key write's answer; false when it is no write of a choice (the page's own save). An
    // answer to a write the choice no longer waits for (one that came after its time-out) is
    // taken and dropped. unsent: the id of the text that says why nothing of a refused write was
    // sent (0: the keyboard may hold part of it).
    bool on_LayerWritten(bool succeeded, const QString &file, int layer, uint unsent = 0);

Q_SIGNALS:
    // One key write: the layer of a file.
    void SendLayer(QString file, uchar layer);
    // chosen: the name now the keyboard's; otherwise the configuration before stays, and text,
    // when not empty, says what the keyboard's own refusal did not.
    void Finished(bool chosen, QString name, QString text);

private:
    QString InFolder(const char *name) const { return m_setup.userConfigDir + QLatin1String(name); }
    void Send(const QString &file, int layer);
    void RemoveCopies();
    bool Stage(const QString &from, const QString &to) const;
    bool StoreName(int *error) const;
    void RollBack(int layers, const QString &text);
    QString UnsentText(uint unsent) const;
    void Answered(bool succeeded, uint unsent);
    void on_NoAnswer();
    void End(bool chosen, const QString &text);

    Setup m_setup;
    QString m_name, m_previous;
    QString m_before; // the staged copy of the layers before (empty: none to put back)
    QString m_expectFile;        // the write whose answer the choice waits for
    int m_expectLayer = -1;
    int m_pending = 0;           // writes sent and not yet answered, the late ones included
    int m_timeoutMs = 10000;
    int m_count = 0, m_next = 0, m_rollEnd = 0;
    bool m_running = false, m_rolling = false, m_cut = false;
    QString m_text;
    // The choice is one wait from its first layer to its end: page leaves, a device's going and
    // the program's end follow it, so the keyboard is never left between two configurations.
    std::unique_ptr<NestedWait::Scope> m_wait;
    QTimer m_answerTimer; // a keyboard that never answers ends the choice as a refusal
};
