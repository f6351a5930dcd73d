#pragma once
#include <QVector>
#include <QWidget>

class QButtonGroup;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QEditMacroPage_Iner;

// The macro editor page (main tab 4): one macro's name, its event list filled by recording or
// from its file, the standard delay, the run mode with its count, Reset and Save. Leaving it
// with changes writes the macro file; Save or the exit button the disk refuses keeps the page,
// and so does one whose rows the user does not let give way to the releases of held keys.
class QEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit QEditPage(QWidget *parent = nullptr);
    ~QEditPage() override;
    static QEditPage *Instance();

    void SetMacroName(const QString &name);
    // 1 loop count times, 2 until another key, 4 while held; other modes change nothing.
    void SetRunMode(int mode, int count);
    // Loads an image ([N][N name bytes][records]); false, nothing loaded, when it is empty or
    // names another macro than the one shown.
    bool LoadMacro(QVector<uchar> image, int mode, int count);
    // Writes the macro file, each press the list does not let go released at the end; false,
    // nothing written and every row kept, when the image would not fit its buffer, the name is
    // too long or the file could not be written. With makeRoom (the user agreed to it), where the
    // row limit leaves no room for the releases the newest rows give way; without, every row
    // is stored.
    bool SaveMacro(bool makeRoom = false);
    // The program is about to end (its window still shown): a changed macro is saved, and a
    // save that fails is said by a message the user answers before the window goes.
    void SaveBeforeEnd();
    // The idle state of the end of a visit. Still shown, as when the program ends from it, a
    // changed macro is saved first; a page already left or whose device went has nothing to save.
    void ResetPage();

    static QVector<uchar> NameBytes(const QString &name);
    static QString BytesToName(const QVector<uchar> &bytes);

    // The edit-time button.
    bool IsRecordOptionChecked() const;
    // The record button: checked while a recording runs.
    bool IsRecordButtonChecked() const;
    void SetRecordButtonChecked(bool checked);
    void ResetRecordButton();
    // True while the cursor is over the record button, where a left click must reach it to
    // end the recording.
    bool IsRecordButtonHovered() const;
    void SetRecordButtonHovered(bool hovered) { m_recordHover = hovered; }
    void RefreshLangual();

    QString MacroName() const;
    QByteArray MacroEvents() const;
    int RunMode() const { return m_runMode; }
    bool IsChanged() const { return m_changed; }
    QEditMacroPage_Iner *EventList() const { return EditValueWidget; }

Q_SIGNALS:
    void quitPage();
    void MacroFileChangge(const QString &macro);
    void ClearitemsAll();
    void EditSeveAction(const QString &obj);
    void quitEditReodKeyv();

public Q_SLOTS:
    void on_setdatatendency(bool value);
    void on_setdatatendency();
    void on_setScrollBarValue(int v);
    void on_setScrollBarMaxValue(int m);
    void on_ExitButton();
    void on_RunButtonCliced(QAbstractButton *button);
    void on_ButEditTime_clicked(bool checked);
    void on_ButTool_clicked(bool checked);
    void on_ButSeSet_clicked();
    void on_RunModelNumbel_textChanged(const QString &text);
    void on_ButCheckSleep_clicked(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    // Who hears of an existing macro's new content: the device pages at once, from the event
    // loop (the page is left in the middle of a page switch), or nobody (the program ends).
    enum class Tell { Now, Later, Nobody };
    // How the save is said: the bottom tip; the tip of the device list the window goes back to
    // once the device went; a failure by a message that waits for the user. These leave all the
    // same, and a failure says the edit is lost. Where the user asked to leave, a failure keeps
    // the page with its edit: Save says why (Stay), the exit button also asks whether to leave
    // without it (Ask).
    enum class Told { Tip, DeviceGone, Message, Stay, Ask };
    // Saves a changed macro as leaving does and says how it went; false when the page stays.
    bool SaveOnLeaving(Tell tell, Told told);
    // Asks whether the newest rows may give way to the releases the save adds, naming how many;
    // true when none need to or the user said Yes.
    bool RoomAgreed(const QString &name);
    // A save the user asked for was refused: says why; true when the page keeps the edit.
    bool StaysUnsaved(bool mayLeave, int error);
    // The page's device went: a changed macro is saved, the device pages are asked nothing.
    void SaveOnDeviceGone();
    // As SaveOnDeviceGone, then the event list ends its recording and drops its rows.
    void OnDeviceClosing();
    void MarkChanged();
    void ApplyStandardDelay();
    // The event list is as wide as the visible part of its scroll area.
    void FitEventListWidth();

    bool m_recordHover = false;
    bool m_changed = false;
    bool m_askingRoom = false;
    QButtonGroup *m_runGroup = nullptr;
    int m_runMode = 1;

    QPushButton *ExitButton = nullptr;
    QLabel *PeojectNeme = nullptr;
    QRadioButton *Run_KeyRelese = nullptr;
    QRadioButton *RunKeyDown = nullptr;
    QRadioButton *RunNumBut = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *RunModelNumbel = nullptr;
    QLabel *label_4 = nullptr;
    QCheckBox *ButTool = nullptr;
    QScrollArea *scrollArea = nullptr;
    QEditMacroPage_Iner *EditValueWidget = nullptr;
    QRadioButton *ButEditTime = nullptr;
    QCheckBox *ButCheckSleep = nullptr;
    QLineEdit *EditStudionTime = nullptr;
    QLabel *label_Ms = nullptr;
    QPushButton *ButSeSet = nullptr;
    QPushButton *ButSeven = nullptr;

    static QEditPage *s_instance;
};

// Whether the event rows show and take delay edits; written only by the editor page.
bool IsEditTimeActive();
