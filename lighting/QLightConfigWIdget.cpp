/*
 * Runs the lighting settings page, whose tabs are backlight models (0), audio (1) and strip (2).
 * On the backlight tab, picking a model, a colour or multi-colour, or releasing a slider first
 * writes the "ChangeLight" group of the product data file through SaveChangeLight, then emits a
 * request that the HID thread manager handles. Most of these also show the busy indicator and
 * start an 8-second reply watch. The manager's success signal brings control back to a handler
 * that checks the device write result, restarts the board preview through ChangLightModel or
 * reports a failure, and hides the busy indicator; the watch hides it when no reply comes. The
 * controls' enabled state follows a model's edit text, and values are loaded only after that state
 * is applied.
 */
#include "lighting/QLightConfigWIdget.h"
#include "app/CheckedSave.h"
#include "app/DelayMs.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QHid_Work_Interface.h"
#include "device/QKeyBoradMApMange.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "lighting/LightRowsFile.h"
#include "widgets/AppFont.h"
#include "widgets/QEditColourDialog.h"
#include "widgets/QSliderAlterMax.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

// Set by the constructor and cleared by the destructor only if it still points at this object, so
// a newer page is not erased by an older one.
QLightConfigWIdget *QLightConfigWIdget::s_instance = nullptr;

namespace {
const QColor kGreyBar(178, 179, 180, 255);
// Longer than any lighting command of the worker takes, receiver retries included.
constexpr int kReplyWaitMs = 8000;

// The group of a lighting model's rows in "rhythmLight.ini" (81..97); 98 has none.
const char *const kModelGroups[] = {"FIXED_ON",        "RESPIRE",          "RAINBOW",          "FLASH_AWAY",
                                    "RAINDROPS",       "RAINBOW_WHEEL",    "RIPPLES_SHINING",  "STARS_TWINKLE",
                                    "SHADOW_DISAPPEAR", "RETRO_SNAKE",     "NEON_STREAM",      "REACTION",
                                    "SINE_WAVE",       "ROTATING_WINDMILL", "COLORFUL_WATERFALL", "BLOSSOMING",
                                    "SELF_DEFINE"};
} // namespace

QLightConfigWIdget::QLightConfigWIdget(QWidget *parent) : QWidget(parent), ui(new Ui_QLightConfigWIdget)
{
    s_instance = this;
    ui->setupUi(this);
    ui->Refulsh_Label->hide();
    ui->EditVertrefresh->hide();
    ui->label_2->hide();
    InitPage();
    ConnectSignals();
    m_ReplyWatch.setSingleShot(true);
    m_ReplyWatch.setInterval(kReplyWaitMs);
    // HideBusy stops the watch, so a reply within 8 s cancels the timeout, and a missing reply
    // still takes the indicator down.
    connect(&m_ReplyWatch, &QTimer::timeout, this, &QLightConfigWIdget::HideBusy);
}

QLightConfigWIdget::~QLightConfigWIdget()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QLightConfigWIdget *QLightConfigWIdget::instance()
{
    return s_instance;
}

void QLightConfigWIdget::InitPage()
{
    for (QWidget *w : {static_cast<QWidget *>(ui->Back_Effict), static_cast<QWidget *>(ui->BackLightInfo),
                       static_cast<QWidget *>(ui->Audion_effict), static_cast<QWidget *>(ui->AudionLightInfo),
                       static_cast<QWidget *>(ui->TapeEffict), static_cast<QWidget *>(ui->TapeLightInfo)})
        w->setFont(LoadAppFont(20));
    const QFont small = LoadAppFont(10);
    for (QWidget *w : {static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->Backlight_Speed),
                       static_cast<QWidget *>(ui->Backlight_Speed_Value), static_cast<QWidget *>(ui->Backlight_Lumin),
                       static_cast<QWidget *>(ui->Back_Lumin_Value), static_cast<QWidget *>(ui->Tapelight_Speed),
                       static_cast<QWidget *>(ui->Tapelight_Speed_Value), static_cast<QWidget *>(ui->Tapelight_Lumin),
                       static_cast<QWidget *>(ui->Tape_Lumin_Value), static_cast<QWidget *>(ui->Audion_Gian_Label),
                       static_cast<QWidget *>(ui->Audin_Gian_Value), static_cast<QWidget *>(ui->Audio_Smoot_Label),
                       static_cast<QWidget *>(ui->Audio_Smoot_Value), static_cast<QWidget *>(ui->Audin_Gian_Info_Label),
                       static_cast<QWidget *>(ui->Audio_Smoot_Info_Label), static_cast<QWidget *>(ui->label_2),
                       static_cast<QWidget *>(ui->Refulsh_Label), static_cast<QWidget *>(ui->EditVertrefresh)})
        w->setFont(small);
    ui->LightConfigWIdget->tabBar()->hide();
    ui->label->setWordWrap(true); // the refresh advice beside its button takes more lines, not more room
    ui->EditVertrefresh->installEventFilter(this);
    ui->LightListWidget->viewport()->installEventFilter(this);
    ui->AudionLightWidget->viewport()->installEventFilter(this);
    ui->label->installEventFilter(this);
    ui->ButRefurshButton->installEventFilter(this);
    // The refresh field takes only integers from 30 to 500.
    ui->EditVertrefresh->setValidator(new QIntValidator(30, 500, ui->EditVertrefresh));
    // The gain slider's 0–200 shows as 0.0 to 2.0, and the smoothing slider's 0–100 as 0 to 10.
    ui->Audin_Gian_Slider->min = 0;
    ui->Audin_Gian_Slider->max = 200;
    ui->Audin_Gian_Slider->stepSize = 10;
    ui->Audio_Slider_Smoot->min = 0;
    ui->Audio_Slider_Smoot->max = 100;
    ui->Audio_Slider_Smoot->stepSize = 10;
}

void QLightConfigWIdget::on_LanguageChange()
{
    // The backlight and audio tabs share the same caption texts, 341 and 342.
    ui->Back_Effict->setText(GetLangText(341));
    ui->Audion_effict->setText(GetLangText(341));
    ui->BackLightInfo->setText(GetLangText(342));
    ui->AudionLightInfo->setText(GetLangText(342));
    ui->Backlight_Speed->setText(GetLangText(100));
    ui->Tapelight_Speed->setText(GetLangText(100));
    ui->Backlight_Lumin->setText(GetLangText(99));
    ui->Tapelight_Lumin->setText(GetLangText(99));
    ui->Audion_Gian_Label->setText(GetLangText(165));
    ui->Audio_Smoot_Label->setText(GetLangText(166));
    ui->Audin_Gian_Info_Label->setText(GetLangText(426));
    ui->Audio_Smoot_Info_Label->setText(GetLangText(427));
    ui->Refulsh_Label->setText(GetLangText(343));
    ui->TapeEffict->setText(GetLangText(341));
    ui->TapeLightInfo->setText(GetLangText(342));
    ui->label->setText(GetLangText(852));
    ui->ButRefurshButton->setText(GetLangText(853));
}

void QLightConfigWIdget::ConnectSignals()
{
    for (QEditColourDialog *c : {ui->ColourWidget_Tape, ui->ColourWidget_Audion, ui->ColourWidget_Back}) {
        connect(c, &QEditColourDialog::ChickColorChange, this, &QLightConfigWIdget::on_ChickColorChange);
        connect(c, &QEditColourDialog::MoreColorChange, this, &QLightConfigWIdget::on_MoreColorChange);
    }
    // Both slider kinds send their release to one handler, which works from the current tab rather
    // than from the sender.
    for (QSliderAlterMax *s : {ui->Backlight_Slider, ui->Back_Slider_Lumin, ui->Audin_Gian_Slider, ui->Audio_Slider_Smoot})
        connect(s, QOverload<>::of(&QSliderAlterMax::sliderReleased), this, &QLightConfigWIdget::on_sliderReleased);
    for (QSlider *s : {ui->Tapelight_Slider, ui->Tape_Slider_Lumin})
        connect(s, &QSlider::sliderReleased, this, &QLightConfigWIdget::on_sliderReleased);
    connect(ui->Backlight_Slider, &QSliderAlterMax::valueChanged, this, &QLightConfigWIdget::on_Backlight_Slider_valueChanged);
    connect(ui->Back_Slider_Lumin, &QSliderAlterMax::valueChanged, this, &QLightConfigWIdget::on_Back_Slider_Lumin_valueChanged);
    connect(ui->Audin_Gian_Slider, &QSliderAlterMax::valueChanged, this, &QLightConfigWIdget::on_Audin_Gian_Slider_valueChanged);
    connect(ui->Audio_Slider_Smoot, &QSliderAlterMax::valueChanged, this, &QLightConfigWIdget::on_Audio_Slider_Smoot_valueChanged);
    connect(ui->ButRefurshButton, &QPushButton::clicked, this, &QLightConfigWIdget::on_ButRefurshButtonchect);
    connect(ui->LightListWidget, &QListWidget::itemClicked, this, &QLightConfigWIdget::on_LightListWidget_itemClicked);
    connect(ui->AudionLightWidget, &QListWidget::itemClicked, this, &QLightConfigWIdget::on_AudionLightWidget_itemClicked);
    connect(ui->LightConfigWIdget, &QTabWidget::currentChanged, this, &QLightConfigWIdget::on_LightConfigWIdget_currentChanged);
    // Device connections are made only if the HID API and its manager exist when the page is
    // built; otherwise the requests reach nobody.
    if (HID_API *api = HID_API::instance()) {
        if (QHid_Threads_Manage *manager = api->Manager()) {
            connect(this, &QLightConfigWIdget::KeyResetLightModel, manager, &QHid_Threads_Manage::on_KeyResetLightModel);
            connect(this, &QLightConfigWIdget::KeyResetLightModelColor, manager,
                    &QHid_Threads_Manage::on_KeyResetLightModelColor);
            connect(this, &QLightConfigWIdget::KeyBoradLightMColor, manager, &QHid_Threads_Manage::on_KeyBoradLightMColor);
            connect(this, &QLightConfigWIdget::KeyBoradLightSleep_Lumina, manager,
                    &QHid_Threads_Manage::on_KeyBoradLightSleep_Lumina);
            connect(manager, &QHid_Threads_Manage::mChangeResetLightModelSucceed, this,
                    &QLightConfigWIdget::on_ChangeResetLightModelSucceed);
            connect(manager, &QHid_Threads_Manage::mChangeLightColorSucceed, this,
                    &QLightConfigWIdget::On_LightColorCHangeSucceed);
            connect(manager, &QHid_Threads_Manage::mChangeMoreColorSucceed, this,
                    &QLightConfigWIdget::on_MoreColorChangeSucceed);
            connect(manager, &QHid_Threads_Manage::mCHangeLightSleep_LuminaSucceed, this,
                    &QLightConfigWIdget::on_LightSleep_LuminaCHangeSucceed);
        }
    }
    if (MainWidget *main = MainWidget::instance())
        connect(main, &MainWidget::LangualChange, this, &QLightConfigWIdget::on_LanguageChange);
}

// ---- building and selecting ------------------------------------------------------------------

void QLightConfigWIdget::BuildEffectList(const LayoutEffectTable &map, const QString &audioNames, quint16 EffectTypeIndex,
                                         uchar speedSteps, uchar luminanceSteps)
{
    m_EditMap = map;
    // List row i shows m_ModelIds[i], so rows follow the order of the map's keys.
    m_ModelIds = map.keys();
    m_EffectTypeIndex = EffectTypeIndex;
    // Fewer than 4 steps would make the level divisor 0: such a layout counts as 4 steps.
    m_SpeedSteps = std::max<int>(4, speedSteps);
    m_LuminanceSteps = std::max<int>(4, luminanceSteps);
    // The backlight sliders run 10 to 40 in steps of 10, that is levels 1 to 4.
    for (QSliderAlterMax *s : {ui->Backlight_Slider, ui->Back_Slider_Lumin}) {
        s->min = 10;
        s->max = 40;
        s->stepSize = 10;
    }
    ui->LightListWidget->clear();
    for (uchar model : qAsConst(m_ModelIds)) {
        auto *item = new QListWidgetItem(GetLangText(model), ui->LightListWidget);
        // Unsupported models are still listed, and only their tooltip says so.
        if (!IsLightModelSupported(model))
            item->setToolTip(GetLangText(291));
    }
    FitEffectNames(ui->LightListWidget);
    BuildAudioList(audioNames);
}

bool QLightConfigWIdget::IsLightModelSupported(int model)
{
    // Model 98 is always supported and anything outside 81–98 never is. Without the rhythm file,
    // every model counts as supported. Otherwise, for example, model 83 reads
    // "RAINBOW/Index_numble", and −1 marks it unsupported.
    if (model == 98)
        return true;
    if (model < 81 || model > 98)
        return false;
    const std::unique_ptr<QSettings> ini(OpenRhythmLightIni());
    if (!ini)
        return true;
    const QString key = QString::fromLatin1(kModelGroups[model - 81]) + QStringLiteral("/Index_numble");
    return ini->value(key, 0).toInt() != -1;
}

void QLightConfigWIdget::SetStripTabEnabled(bool enabled)
{
    // Passing true never enables the strip tab again.
    if (!enabled)
        ui->LightConfigWIdget->setTabEnabled(2, false);
}

void QLightConfigWIdget::SetCurrentTab(int index)
{
    ui->LightConfigWIdget->setCurrentIndex(index);
}

void QLightConfigWIdget::SelectEffect(int model)
{
    if (model < 0)
        return;
    // Only the low byte is looked up: 337 selects model 81. An unlisted model selects row 0.
    const int row = m_ModelIds.indexOf(static_cast<uchar>(model & 0xFF));
    ui->LightListWidget->setCurrentRow(row < 0 ? 0 : row);
    ApplyEditFlags(EditTextOf(CurrentModel()));
    LoadModelUiValues();
}

int QLightConfigWIdget::CurrentModel() const
{
    const int row = ui->LightListWidget->currentRow();
    // Returns −1 when no row is selected or the row lies outside the id list.
    return row >= 0 && row < m_ModelIds.size() ? m_ModelIds.at(row) : -1;
}

int QLightConfigWIdget::CurrentEffectFlag() const
{
    return CurrentModel();
}

QString QLightConfigWIdget::EditTextOf(int model) const
{
    // A model the layout does not list has no edit text (and is not added to the map).
    return model < 0 ? QString() : m_EditMap.value(static_cast<uint8_t>(model)).EditModel;
}

int QLightConfigWIdget::SliderLevel(unsigned int position, int steps)
{
    // The level is position / 10 times steps / 4. For example, slider 30 with 16 steps gives 3 × 4
    // = 12. Fewer than 4 steps count as 4.
    return static_cast<int>(position / 10) * (std::max(4, steps) / 4);
}

// ---- controls --------------------------------------------------------------------------------

void QLightConfigWIdget::SetSpeedRowEnabled(bool on)
{
    ui->Backlight_Speed->setEnabled(on);
    ui->Backlight_Slider->setEnabled(on);
    ui->Backlight_Speed_Value->setEnabled(on);
}

void QLightConfigWIdget::SetLuminRowEnabled(bool on)
{
    ui->Backlight_Lumin->setEnabled(on);
    ui->Back_Slider_Lumin->setEnabled(on);
    ui->Back_Lumin_Value->setEnabled(on);
}

void QLightConfigWIdget::ApplyEditFlags(const QString &text)
{
    // The audio tab gets its own edit state from the current audio id.
    if (ui->LightConfigWIdget->currentIndex() == 1)
        ApplyModelEditState(CurrentAudioId());
    if (ui->LightConfigWIdget->currentIndex() != 0)
        return; // the strip tab has no edit state
    // Everything is disabled first, then tokens enable parts. "EDIT_N" stops at once, "EDIT_A"
    // enables all and stops, and other tokens add up. For example, "EDIT_S,EDIT_C" enables only
    // the speed row and colour editing. Tokens after EDIT_N or EDIT_A are ignored.
    SetSpeedRowEnabled(false);
    SetLuminRowEnabled(false);
    ui->ColourWidget_Back->SetEditEnabled(false);
    ui->ColourWidget_Back->SetMColorButtonEnabled(false);
    if (text.isEmpty())
        return;
    for (const QString &token : text.split(QLatin1Char(','))) {
        if (token == QLatin1String("EDIT_N"))
            return;
        if (token == QLatin1String("EDIT_A")) {
            SetSpeedRowEnabled(true);
            SetLuminRowEnabled(true);
            ui->ColourWidget_Back->SetEditEnabled(true);
            ui->ColourWidget_Back->SetMColorButtonEnabled(true);
            return;
        }
        if (token == QLatin1String("EDIT_M"))
            ui->ColourWidget_Back->SetMColorButtonEnabled(true);
        else if (token == QLatin1String("EDIT_S"))
            SetSpeedRowEnabled(true);
        else if (token == QLatin1String("EDIT_L"))
            SetLuminRowEnabled(true);
        else if (token == QLatin1String("EDIT_C"))
            ui->ColourWidget_Back->SetEditEnabled(true);
    }
}

void QLightConfigWIdget::LoadModelUiValues()
{
    if (ui->LightConfigWIdget->currentIndex() == 1)
        LoadAudioUiValues();
    if (ui->LightConfigWIdget->currentIndex() != 0)
        return;
    const int model = CurrentModel();
    HID_API *api = HID_API::instance();
    DeviceRecord *device = api ? api->CurrentDevice() : nullptr;
    QKeyBoradMApMange *store = device ? device->keyboardStore : nullptr;
    uint8_t speed = 0, luminance = 0, multi = 0, r = 0, g = 0, b = 0;
    // When the device store gives nothing, the controls keep what they showed before.
    if (model < 0 || !store || !store->KeyInfo(static_cast<uint8_t>(model), &speed, &luminance, &multi, &r, &g, &b))
        return;
    // Self-define has no colour of its own in the keyboard's map: the colour in use is the one
    // the on-screen keyboard paints with.
    const QMultifunKeyBoard *board = model == 97 ? QMultifunKeyBoard::instance() : nullptr;
    if (board)
        r = board->LightR, g = board->LightG, b = board->LightB;
    // Only the controls that the edit flags enabled are loaded, which is why ApplyEditFlags must
    // run first.
    if (ui->ColourWidget_Back->IsGradientRampEnabled())
        ui->ColourWidget_Back->SetColour(r, g, b);
    if (ui->ColourWidget_Back->IsMColorButtonEnabled())
        ui->ColourWidget_Back->SetMColorButtonChecked(multi != 0);
    // A device value beyond the slider's range shows as the nearest step, so what is written
    // back later is always one of the slider's steps.
    if (ui->Backlight_Slider->isEnabled()) {
        // The device value is divided by steps / 4, capped at 4 and raised to at least 1. For
        // example, with 16 steps a speed of 9 gives 9 / 4 = 2, so the slider shows 20; a speed of
        // 0 shows 10, and a speed of 20 is capped to 40.
        const int level = std::min(4, speed / (m_SpeedSteps / 4));
        ui->Backlight_Slider->setValue(static_cast<uint>(std::max(1, level) * 10));
        ui->Backlight_Speed_Value->setText(QString::number(ui->Backlight_Slider->Value() / 10));
    }
    if (ui->Back_Slider_Lumin->isEnabled()) {
        const int level = std::min(4, luminance / (m_LuminanceSteps / 4));
        ui->Back_Slider_Lumin->setValue(static_cast<uint>(std::max(1, level) * 10));
        ui->Back_Lumin_Value->setText(QString::number(ui->Back_Slider_Lumin->Value() / 10));
    }
}

void QLightConfigWIdget::CollectEffectSettings(int &multiColour, QColor &colour, int &speed, int &luminance,
                                               const QColor &fallback) const
{
    // A disabled colour editor reports the fallback colour with alpha 0, which callers read as no
    // colour.
    if (ui->ColourWidget_Back->IsGradientRampEnabled()) {
        colour = ui->ColourWidget_Back->CurrentColour();
        colour.setAlpha(255);
    } else {
        colour = fallback.isValid() ? fallback : QColor(0, 0, 0);
        colour.setAlpha(0);
    }
    // A disabled control reports −1 instead of a value.
    multiColour = ui->ColourWidget_Back->IsMColorButtonEnabled() ? (ui->ColourWidget_Back->IsMColorButtonChecked() ? 1 : 0) : -1;
    speed = ui->Backlight_Slider->isEnabled() ? SliderLevel(ui->Backlight_Slider->Value(), m_SpeedSteps) : -1;
    luminance = ui->Back_Slider_Lumin->isEnabled() ? SliderLevel(ui->Back_Slider_Lumin->Value(), m_LuminanceSteps) : -1;
}

bool QLightConfigWIdget::SaveChangeLight()
{
    // The savers of both tabs are reached after a wait (a slider's release waits first).
    if (HID_API::PageDeviceGoing())
        return false;
    // The audio tab saves through its own routine.
    if (ui->LightConfigWIdget->currentIndex() == 1)
        return SaveAudioSettings();
    if (ui->LightConfigWIdget->currentIndex() != 0)
        return false; // the strip tab writes nothing
    QListWidgetItem *item = ui->LightListWidget->currentItem();
    const int model = CurrentModel();
    MainWidget *main = MainWidget::instance();
    if (!item || model < 0 || !main)
        return false;
    const std::unique_ptr<QSettings> ini(main->OpenProductDataIni());
    // Without the product's data file there is nothing the worker could read back.
    if (!ini || !QFileInfo::exists(ini->fileName()))
        return false;
    // Only enabled controls write their keys, so the keys of disabled controls keep their earlier
    // values in the file.
    ini->setValue(QStringLiteral("ChangeLight/Name"), item->text());
    ini->setValue(QStringLiteral("ChangeLight/Model"), model);
    if (ui->ColourWidget_Back->IsGradientRampEnabled())
        ini->setValue(QStringLiteral("ChangeLight/Color"), ui->ColourWidget_Back->HexText());
    if (ui->ColourWidget_Back->IsMColorButtonEnabled())
        ini->setValue(QStringLiteral("ChangeLight/MColor"), ui->ColourWidget_Back->IsMColorButtonChecked() ? 1 : 0);
    if (ui->Backlight_Slider->isEnabled())
        ini->setValue(QStringLiteral("ChangeLight/Speed"), static_cast<uint>(SliderLevel(ui->Backlight_Slider->Value(), m_SpeedSteps)));
    if (ui->Back_Slider_Lumin->isEnabled())
        ini->setValue(QStringLiteral("ChangeLight/Luminance"),
                      static_cast<uint>(SliderLevel(ui->Back_Slider_Lumin->Value(), m_LuminanceSteps)));
    return StoreSettings(*ini);
}

bool QLightConfigWIdget::StoreSettings(QSettings &ini)
{
    // The first refused store records its error and schedules one message; later refusals return
    // false silently until that message has been shown.
    if (CheckedSave::SyncSettings(ini))
        return true;
    if (m_NotStoredError)
        return false; // one message says every store refused before it is read
    m_NotStoredError = CheckedSave::LastError();
    // After the waits of the action that stored: no message opens between its steps, nor while
    // it holds the busy indicator.
    NestedWait::AfterWaits(this, [this] { SayNotStored(); });
    return false;
}

void QLightConfigWIdget::SayNotStored()
{
    if (MainWidget *main = MainWidget::instance())
        main->ShowMessage(kGreyBar, CheckedSave::FailureText(CheckedSave::Settings, m_NotStoredError), true);
    m_NotStoredError = 0; // stores refused while it was shown are said by it
}

// ---- busy, results, messages -----------------------------------------------------------------

void QLightConfigWIdget::AwaitReply()
{
    // Each request restarts the full 8 seconds.
    m_ReplyWatch.start();
}

void QLightConfigWIdget::ShowBusy()
{
    if (MainWidget *main = MainWidget::instance())
        main->on_Show_busy_Status(true);
}

void QLightConfigWIdget::HideBusy()
{
    m_ReplyWatch.stop();
    if (MainWidget *main = MainWidget::instance())
        main->on_Hide_busy_Status();
}

bool QLightConfigWIdget::DeviceWriteOk() const
{
    const MainWidget *main = MainWidget::instance();
    // Reports failure when there is no main widget.
    return main && main->DeviceWriteResult();
}

void QLightConfigWIdget::ShowFailure(const QString &text)
{
    // A keyboard that went has its own tip: its failed request is not reported as well.
    const HID_API *api = HID_API::instance();
    if (!api || !api->CurrentDevice() || HID_API::PageDeviceGoing())
        return;
    if (MainWidget *main = MainWidget::instance())
        main->ShowMessage(kGreyBar, text, true);
}

// ---- preview ---------------------------------------------------------------------------------

void QLightConfigWIdget::StartPreview(int model)
{
    int multi = 0, speed = 0, luminance = 0;
    QColor colour;
    CollectEffectSettings(multi, colour, speed, luminance, QColor());
    // With no colour the preview gets black, and speed, luminance or multi-colour can be −1 for
    // disabled controls.
    const bool noColour = colour.alpha() == 0;
    Q_EMIT ChangLightModel(model, multi, speed, luminance, noColour ? 0 : colour.red(), noColour ? 0 : colour.green(),
                           noColour ? 0 : colour.blue());
}

void QLightConfigWIdget::ApplyTabSettings()
{
    if (ui->LightConfigWIdget->currentIndex() == 1)
        ApplyAudioSettings();
    if (ui->LightConfigWIdget->currentIndex() != 0)
        return;
    const int row = ui->LightListWidget->currentRow();
    // Rows past 50 are not previewed.
    if (row < 0 || row > 50)
        return;
    const int model = CurrentModel();
    // The board enters self-define only for model 97.
    Q_EMIT ReSetStandardDiy(model == 97);
    StartPreview(model);
}

void QLightConfigWIdget::on_SwtchDispStatic(bool Open)
{
    m_PreviewFlag = Open ? 1 : 0;
    if (!Open) {
        Q_EMIT ChangLightModel(98, 0, 0, 0, 0, 0, 0);
        return;
    }
    // Switching on runs ApplyModelChange with fromDevice false, so no write result is checked and
    // nothing counts as refused.
    ShowBusy();
    ApplyModelChange(false);
    HideBusy();
}

// ---- sequences -------------------------------------------------------------------------------

void QLightConfigWIdget::on_LightListWidget_itemClicked(QListWidgetItem *item)
{
    if (!item || item->listWidget() != ui->LightListWidget)
        return;
    // The file records the new mode with the values the keyboard keeps for it (its colour
    // above all), not with those of the mode left, which the controls still show.
    ApplyEditFlags(EditTextOf(CurrentModel()));
    LoadModelUiValues();
    // Nothing is sent to the keyboard unless the file was written.
    if (!SaveChangeLight())
        return;
    // The list stays disabled for the 300 ms wait, so it takes no clicks during it.
    ui->LightListWidget->setEnabled(false);
    Q_EMIT KeyResetLightModel();
    AwaitReply();
    DelayMs(300);
    ui->LightListWidget->setEnabled(true);
}

void QLightConfigWIdget::on_ChangeResetLightModelSucceed()
{
    ApplyModelChange(true);
}

// After a model change, or when the preview is switched on. A mode the keyboard refused is
// reported and not previewed: the preview would show what the keyboard does not run.
void QLightConfigWIdget::ApplyModelChange(bool fromDevice)
{
    const int model = CurrentModel();
    // Only a reply from the device can count as refused; the preview switch path never does.
    const bool refused = fromDevice && !DeviceWriteOk();
    // The controls take the new model's edit state before its values: loading under the state
    // the model before left would skip or keep values (its colour shown for the next one).
    if (model >= 0)
        ApplyEditFlags(EditTextOf(model));
    LoadModelUiValues();
    if (!m_PreviewFlag || model < 0) {
        HideBusy();
    } else {
        if (!refused) {
            // The board always leaves self-define first and re-enters it for model 97, so no
            // earlier self-define state remains.
            Q_EMIT ReSetStandardDiy(false);
            if (model == 97)
                Q_EMIT ReSetStandardDiy(true);
            StartPreview(model);
            DelayMs(100);
        }
        HideBusy();
    }
    // The failure is shown after the busy indicator is already hidden.
    if (refused)
        ShowFailure(GetLangText(854));
}

void QLightConfigWIdget::on_ChickColorChange(int R, int G, int B)
{
    // On the audio tab the colour goes to the audio handler instead.
    if (ui->LightConfigWIdget->currentIndex() == 1)
        AudioColourPicked();
    if (ui->LightConfigWIdget->currentIndex() != 0)
        return;
    const bool saved = SaveChangeLight();
    if (!ui->LightListWidget->currentItem())
        return;
    // For self-define the colour goes straight to the board, even when saving failed, and no
    // device request is made. Other models need a saved file.
    if (CurrentModel() == 97) {
        Q_EMIT LightColorChange(static_cast<uchar>(R), static_cast<uchar>(G), static_cast<uchar>(B));
        return;
    }
    if (!saved)
        return;
    ShowBusy();
    DelayMs(100);
    // Picking a single colour unchecks multi-colour before the request.
    ui->ColourWidget_Back->SetMColorButtonChecked(false);
    Q_EMIT KeyResetLightModelColor();
    AwaitReply();
}

void QLightConfigWIdget::On_LightColorCHangeSucceed()
{
    if (m_PreviewFlag) {
        if (DeviceWriteOk())
            StartPreview(CurrentModel());
        else
            ShowFailure(GetLangText(855));
    }
    // The busy indicator is hidden in every case.
    HideBusy();
}

void QLightConfigWIdget::on_MoreColorChange(bool OPen)
{
    const bool saved = SaveChangeLight();
    ShowBusy();
    // On the audio tab the change is applied locally, and no device request is made.
    if (ui->LightConfigWIdget->currentIndex() == 1) {
        ApplyTabSettings();
        HideBusy();
        return;
    }
    // A request goes out only on the backlight tab with a selected row and a saved file. OPen asks
    // for multi-colour, and otherwise the model's colour is reset.
    if (ui->LightConfigWIdget->currentIndex() == 0 && ui->LightListWidget->currentItem() && saved) {
        if (OPen)
            Q_EMIT KeyBoradLightMColor();
        else
            Q_EMIT KeyResetLightModelColor();
    }
    // The busy indicator is hidden right after the request is emitted, and no reply watch starts;
    // the success handler hides it again when the reply comes.
    HideBusy();
}

void QLightConfigWIdget::on_MoreColorChangeSucceed()
{
    if (!DeviceWriteOk()) {
        HideBusy();
        ShowFailure(GetLangText(856));
        return;
    }
    const QLStyleKeybordTabWidget *page = QLStyleKeybordTabWidget::instance();
    // The preview restarts only if the keyboard page's display is also on.
    if (m_PreviewFlag && page && page->IsDisplayOn())
        StartPreview(CurrentModel());
    HideBusy();
}

void QLightConfigWIdget::on_sliderReleased()
{
    ShowBusy();
    // Waits 200 ms before saving.
    DelayMs(200);
    const bool saved = SaveChangeLight();
    if (ui->LightConfigWIdget->currentIndex() != 0) {
        ApplyTabSettings();
        DelayMs(100);
        HideBusy();
        return;
    }
    if (ui->LightListWidget->currentItem() && saved) {
        Q_EMIT KeyBoradLightSleep_Lumina(); // busy stays up until the reply
        AwaitReply();
        return;
    }
    HideBusy();
}

void QLightConfigWIdget::on_LightSleep_LuminaCHangeSucceed()
{
    if (!DeviceWriteOk()) {
        HideBusy();
        ShowFailure(GetLangText(857));
        return;
    }
    int multi = 0, speed = 0, luminance = 0;
    QColor colour;
    CollectEffectSettings(multi, colour, speed, luminance, QColor());
    // Forwards the collected speed and luminance; either is −1 when its slider is disabled.
    Q_EMIT _KeyBoradLightSleep_Lumina(speed, luminance);
    HideBusy();
}

void QLightConfigWIdget::on_Backlight_Slider_valueChanged(uint value)
{
    ui->Backlight_Speed_Value->setText(QString::number(value / 10));
}

void QLightConfigWIdget::on_Back_Slider_Lumin_valueChanged(uint value)
{
    ui->Back_Lumin_Value->setText(QString::number(value / 10));
}

void QLightConfigWIdget::on_Audin_Gian_Slider_valueChanged(uint value)
{
    // For example, a value of 150 shows as 15 × 0.1 = "1.5".
    ui->Audin_Gian_Value->setText(QString::asprintf("%.1f", (value / 10) * 0.1));
}

void QLightConfigWIdget::on_Audio_Slider_Smoot_valueChanged(uint value)
{
    ui->Audio_Smoot_Value->setText(QString::number(value / 10));
}

void QLightConfigWIdget::RefreshFromConfig()
{
    HID_API *api = HID_API::instance();
    DeviceRecord *device = api ? api->CurrentDevice() : nullptr;
    QKeyBoradMApMange *store = device ? device->keyboardStore : nullptr;
    if (!store)
        return;
    // A model that is not listed gives row −1 and no selection, and its empty edit text leaves
    // every backlight control disabled.
    const int model = store->KeyAtFlagPosition();
    const int row = model < 0 ? -1 : m_ModelIds.indexOf(static_cast<uchar>(model));
    ui->LightListWidget->setCurrentRow(row);
    if (row < 0)
        ui->LightListWidget->clearSelection();
    ApplyEditFlags(EditTextOf(model));
    LoadModelUiValues();
    if (!m_PreviewFlag)
        return;
    int multi = 0, speed = 0, luminance = 0;
    QColor colour;
    CollectEffectSettings(multi, colour, speed, luminance, QColor());
    Q_EMIT ReSetStandardDiy(false);
    // Models 97 and 98 preview as 98, and 97 also draws the worker's self-define map. With multi
    // equal to 0 the chosen colour is sent; otherwise, including −1 from a disabled button, multi
    // is sent with black.
    if (model == 98 || model == 97) {
        Q_EMIT ChangLightModel(98, 0, 0, 0, 0, 0, 0);
        if (model == 97) {
            Q_EMIT ReSetStandardDiy(true);
            QHid_Work_Interface *worker = api->Manager() ? api->Manager()->CurrentWorker() : nullptr;
            QMultifunKeyBoard *board = QMultifunKeyBoard::instance();
            if (worker && board) {
                // The board shows the copy and releases only frames of its pool: the copy is ours.
                const std::unique_ptr<uchar, decltype(&free)> map(worker->DiyColorMap(), &free);
                board->on_DispDiyEffect(map.get());
            }
        }
    } else if (multi == 0) {
        Q_EMIT ChangLightModel(model, 0, speed, luminance, static_cast<uchar>(colour.red()),
                               static_cast<uchar>(colour.green()), static_cast<uchar>(colour.blue()));
    } else {
        Q_EMIT ChangLightModel(model, multi, speed, luminance, 0, 0, 0);
    }
}

// ---- tabs ------------------------------------------------------------------------------------

void QLightConfigWIdget::on_LightConfigWIdget_currentChanged(int index)
{
    // Tab 0 selects board page 1 and tab 1 selects page 2; the strip tab emits nothing.
    if (index == 0)
        Q_EMIT PageChange(1);
    else if (index == 1)
        Q_EMIT PageChange(2);
}

void QLightConfigWIdget::on_LightConfigWIdget_ReChanged(int index)
{
    ui->LightConfigWIdget->setCurrentIndex(index);
    // Only the audio tab is opened through its own routine.
    if (index == 1)
        OpenAudioTab();
}

void QLightConfigWIdget::ShowMask(bool found)
{
    // Any previous mask is removed first, so repeated calls never stack masks.
    if (m_MaskLabel) {
        m_MaskLabel->close();
        m_MaskLabel->deleteLater();
        m_MaskLabel = nullptr;
    }
    // Under the mask only the refresh row works: it is how a sound server or output that came
    // after the start is taken up.
    ui->TabAudionPage->setEnabled(true);
    ui->AudionTypPage->setEnabled(found);
    for (QWidget *w : ui->AudionValuePage->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != ui->label && w != ui->ButRefurshButton)
            w->setEnabled(found);
    if (found)
        return;
    auto *mask = new QLabel(ui->TabAudionPage);
    // The mask's size comes from this widget's size, not the tab page's.
    mask->setGeometry(QRect(QPoint(2, 2), QPoint(width() - 7, height() - 6)));
    mask->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 150);border-radius:10px;"));
    m_MaskLabel = mask;
    FitMask();
    mask->show();
    // Without an audio source, the last audio row is selected.
    if (ui->AudionLightWidget->count() > 0)
        ui->AudionLightWidget->setCurrentRow(ui->AudionLightWidget->count() - 1);
}

void QLightConfigWIdget::FitMask()
{
    if (!m_MaskLabel)
        return;
    // The row is laid out only once the tab shows: its moves and resizes come here too.
    const QPoint at = ui->AudionValuePage->mapTo(ui->TabAudionPage, QPoint()) - m_MaskLabel->pos();
    const QRect row = ui->label->geometry().united(ui->ButRefurshButton->geometry()).translated(at).adjusted(-4, -4, 4, 4);
    // The refresh row, grown by 4 pixels on each side, is cut out of the mask, so it stays visible
    // and clickable through the hole.
    m_MaskLabel->setMask(QRegion(m_MaskLabel->rect()).subtracted(QRegion(row)));
}

void QLightConfigWIdget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // endLightPage is emitted after the base handling on every hide.
    Q_EMIT endLightPage();
}
