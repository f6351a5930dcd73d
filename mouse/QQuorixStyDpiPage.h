#pragma once
// The DPI tab of the mouse page: the mouse's DPI stages as rows, the number of active stages,
// the lower and upper DPI limit, the current stage, named presets of these settings (INI files
// in the product's "DpiConfig" folder) and the report rate. The page never talks to the mouse:
// it writes the current device's MouseConfigRecord or hands the stages to the worker manager.
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>

struct DeviceRecord;
struct MouseConfigRecord;
class QACombxBox;
class QComboBox;
#include "mouse/QDpiPageItem.h"
#include "mouse/QItemInputWin.h"
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QReghtListWidget;
class QTimer;

class QQuorixStyDpiPage : public QWidget
{
    Q_OBJECT
public:
    explicit QQuorixStyDpiPage(QWidget *parent = nullptr);
    ~QQuorixStyDpiPage() override;
    static QQuorixStyDpiPage *instance();

    static const QString FirstPreset; // "灵敏度预设1": never deleted nor renamed

    // Called by the mouse page.
    // Showing the tab: lists the presets and shows the one chosen last as stored, or, while the
    // mouse holds stages of no preset, its own stages with no preset named. It writes nothing but
    // the first preset, and that only where there is none yet.
    void InitPage();
    // A restore gives the mouse stages of no preset: the record names none until a preset is
    // chosen. False when the record could not be written.
    static bool ForgetChosenPreset();
    void SetDpiRange(uint max, uint min);
    // The rows hold an edit their preset refused to store (the next save stores it); the mouse
    // page's leave takes it.
    bool TakeNotStored() { return std::exchange(m_notStored, false); }
    void AddStageRow(const QVector<uint> &values);
    // The mouse's own DPI button chose the stage of `dpi`: it is marked and kept in the preset.
    void SelectStage(uint dpi);
    // Marks the stage of `dpi` when a visible row has it; writes nothing (the page is shown).
    void MarkStage(uint dpi);
    void SetupReportRate(DeviceRecord *device, const MouseConfigRecord *record);
    void SetStageColors(const QVector<QColor> &colours) { m_colors = colours; }
    QVector<QColor> StageColors() const { return m_colors; }
    // Shows the number of stage rows in the stage-count drop-down when it offers it.
    void SyncStageCount();
    // Leaving the mouse page: presets, rows and report rates of this product are forgotten, so
    // nothing of them is written into the next product's folder.
    void ClearPage();

    // Committed values of the rows not hidden, in order.
    QVector<uint> StageValues() const;
    uint CheckedStageDpi() const;
    QList<QDpiPageItem *> Rows() const { return m_rows; }
    bool IsLoading() const { return m_loading; }

    static QStringList ReportRateItems(uint maxRate);
    // The drop-down index of a report-rate code; -1 for no selection.
    static int ReportRateIndex(uint maxRate, uint8_t subType, uint16_t code);
    static uint FindFreeDpiValue(const QVector<uint> &used, uint min, uint max, int step);
    static int PresetNumber(const QString &text);
    // The number of the next preset named by the page: one above the highest in use, or above
    // that while another preset is shown under the name it would show.
    static int NextPresetNumber(const QStringList &names);
    // Preset names in numeric order, case-insensitive ("…2" before "…10").
    static QStringList SortPresetNames(QStringList names);
    // A preset may take a name that makes one file in the preset folder and is listed again;
    // `taken`: the names, file's and shown, of the presets it must differ from (compared exactly,
    // as the preset folder does). A numbered file name is also compared as shown.
    static bool IsAcceptablePresetName(const QString &name, const QStringList &taken);

    // False when the file could not be written.
    bool SavePreset(const QString &path);
    // False (and nothing changed) for a preset of another product.
    bool LoadPreset(const QString &path);
    // Saves the page into the current preset; a failed save is said, naming the preset.
    bool SavePresetFile();
    void SendDpiStages(DeviceRecord *device);

    // ---- the form ----
    QWidget *LeftWidget = nullptr;
    QLabel *label_2 = nullptr;         // page title
    QLabel *label_3 = nullptr;         // presets title
    QLabel *Label_DPI_Count = nullptr; // stage title
    QLabel *label = nullptr;           // hint
    QReghtListWidget *ConfigList = nullptr;
    QPushButton *ButAddConfig = nullptr;
    QPushButton *ButCopy = nullptr;
    QPushButton *ButResetConfig = nullptr;
    QPushButton *ButDelete = nullptr;
    QLabel *LabelDPIFileName = nullptr;
    QACombxBox *DpiCountCombox = nullptr;
    QComboBox *MinvalueCombox = nullptr;
    QComboBox *MaxvalueCombox = nullptr;
    QLabel *Label_Min_Value = nullptr;
    QLabel *Label_Max_Value = nullptr;
    QListWidget *QDpiListWidget = nullptr;
    QLabel *Wired_Label = nullptr;
    QACombxBox *Mose_RorCob = nullptr;
    QItemInputWin *RenameEditor() const { return m_editor.data(); }

Q_SIGNALS:
    void ChangeDpis(QVector<uint> dpis, int curt);
    void MouseUpdataConfigPram(uchar PramTyp);

public Q_SLOTS:
    void on_ButAddConfig_clicked();
    void on_ButCopy_clicked();
    void on_ButDelete_clicked();
    void on_ButResetConfig_clicked();
    void on_ConfigList_itemClicked(QListWidgetItem *item);
    void on_ConfigList_itemDoubleClicked(QListWidgetItem *item);
    void on_returnPressed();
    void on_ListDeleteChick();
    void on_DpiCountCombox_currentIndexChanged(int index);
    void on_DpiValueThreadChange(int index);
    void on_RefushDefultDpiUi(QWidget *row);
    void on_SetDefultDpi(QWidget *row);
    void on_valueChange(QWidget *row, uint value);
    void on_Mose_RorCob_currentIndexChanged(int index);
    void on_LanguageChange();
    void on_ResetItemDpi() {}
    void on_ButReName_clicked() {}

private:
    // A click on a preset takes effect once the double-click time has passed without a second
    // click: the stages it sends raise the window's busy mask, which would take the second click
    // of a double click meant for the name editor. The page rebuilt or left before then applies it
    // at once, on the mouse it was made for.
    void WaitForSecondClick(QListWidgetItem *item);
    void ClickTimeOver();
    void setupUi();
    void InitLook();
    void ConnectSignals();
    QString PresetDir() const;
    QString PresetPath(const QString &name) const;
    QStringList PresetNames() const;
    QListWidgetItem *FindPreset(const QString &name) const;
    void AddNumberedPreset(const QString &sourceFile);
    // Removes a preset's file, then its item; false (both kept, the cause given) when the file
    // could not be removed.
    bool RemovePreset(QListWidgetItem *item, QString *cause);
    void SayNotRemoved(const QString &name, const QString &cause) const;
    // "ButDelete" for the preset it would remove.
    void ShowDeleteFor(QListWidgetItem *current);
    // A new stage row at the end of the stage list, within the stage limits, connected.
    QDpiPageItem *AppendStageRow(uint value);
    // The stage limits, given to every row there is and kept for every row made later.
    void ApplyStageRange(uint max, uint min);
    void EndRename();
    // Gives a preset's file its new name, and the record of the preset in use when it named the
    // old one; false (the file and the record as they were) when it could not.
    bool RenamePresetFile(const QString &from, const QString &to);
    // The preset the mouse was given last, as recorded in the mouse settings file (empty when
    // none is recorded).
    static QString ChosenPresetName();
    // The record names no preset (after a restore).
    static bool MouseHoldsNoPreset();
    // Records the preset the mouse was given last; a failed write is said.
    void RecordChosenPreset(const QString &name);
    // The same, saying nothing: false when the record could not be written.
    bool WriteChosenPreset(const QString &name);
    void SayNotSaved(uint textId, const QString &name) const;
    // The Base preset's lists in the drop-downs and its limits on the rows.
    void ApplyBaseLists();
    // Marks the stage the mouse holds, when a visible row has its value; writes nothing.
    void MarkMouseStage();
    QDpiPageItem *RowAt(int position) const;
    bool LimitsValid(uint *max, uint *min) const;
    // The limits the drop-downs hold (the widest range when they hold none that fit), shown in
    // the limit labels.
    void ShowLimits(uint *max, uint *min);
    int ChosenStageCount() const;
    // The rows below the chosen stage count that are not hidden: what the mouse is given.
    QVector<uint> SentStages() const;
    uint SelectedOrMarkedDpi(bool withMarked) const;
    QColor StageColor(int position) const;
    std::shared_ptr<MouseConfigRecord> CurrentRecord() const;

    QList<QDpiPageItem *> m_rows;
    QPointer<QItemInputWin> m_editor;
    QTimer *m_clickTimer = nullptr;
    QPersistentModelIndex m_clicked; // the preset of the click waiting for its time
    uint32_t m_clickDevice = 0;      // and the mouse it was made for
    bool m_loadAfterRename = false;  // the double click's preset is loaded when its edit ends
    bool m_loading = false;
    bool m_notStored = false;
    uint m_rangeMax = QDpiPageItem::kMaxDpi; // the stage limits every row has
    uint m_rangeMin = QDpiPageItem::kMinDpi;
    QVector<QColor> m_colors;

    static QQuorixStyDpiPage *s_instance;
};
