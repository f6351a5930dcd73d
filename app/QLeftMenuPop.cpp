/*
 * A slide-out left menu drawn over the main window. The dialog's geometry animates between a
 * one-pixel-wide closed strip and a wide open rectangle, both sized from the parent's height.
 * Animationgeometry_show opens it and runs it as a nested dialog. closeMenu slides it shut, waits
 * SettleMs, forces the slide to its end and hides. Each page entry closes the menu, masks the main
 * window's page, waits, then calls a MainWidget page slot.
 */
#include "app/QLeftMenuPop.h"
#include "app/DelayMs.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "widgets/AppFont.h"

#include <QGridLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// Set to the last menu constructed; cleared when that menu is destroyed.
QLeftMenuPop *QLeftMenuPop::s_instance = nullptr;

namespace {

// The padding moves the indicator icon right. The icon path goes into url() unquoted, as given.
QRadioButton *newEntry(QWidget *parent, const char *name, const QRect &geometry, const QString &icon, int padding)
{
    auto *b = new QRadioButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setStyleSheet(QStringLiteral(
                         "QRadioButton { color: white; spacing: 12px; padding: 4px; border-radius: 8px; }"
                         "QRadioButton:hover { background-color: #305284; }"
                         "QRadioButton::indicator { width: 25px; height: 25px; padding-left: %1px; image: url(%2); }")
                         .arg(padding)
                         .arg(icon));
    return b;
}

} // namespace

QLeftMenuPop::QLeftMenuPop(QWidget *parent) : QDialog(parent)
{
    setupUi();
    s_instance = this;
    // No dialog window type: with the main window as parent the menu is a child over its
    // left edge, placed in the main window's coordinates.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Starts as narrow as the closed strip.
    resize(5, height());
    // Replaces the placeholder texts set in setupUi with the current language's.
    on_LanguageChange();
    ApplyAppFont(ButMainWidget, 25);
    ApplyAppFont(ButSetwidget, 25);
    // Hidden, though a click on it would still lead to the main page.
    ButFirmwareFix->hide();
    connect(ButExit, &QPushButton::clicked, this, &QLeftMenuPop::on_ButExit_clicked);
    connect(ButMainWidget, &QRadioButton::clicked, this, &QLeftMenuPop::on_ButMainWidget_clicked);
    connect(ButSetwidget, &QRadioButton::clicked, this, &QLeftMenuPop::on_ButSetwidget_clicked);
    connect(ButFirmwareFix, &QRadioButton::clicked, this, &QLeftMenuPop::on_ButFirmwareFix_clicked);
}

QLeftMenuPop::~QLeftMenuPop()
{
    // A newer menu's pointer survives the deletion of an older one.
    if (s_instance == this)
        s_instance = nullptr;
}

QLeftMenuPop *QLeftMenuPop::Instance()
{
    return s_instance;
}

void QLeftMenuPop::setupUi()
{
    setObjectName(QStringLiteral("QLeftMenuPop"));
    // Only the design size; the constructor narrows it to 5 pixels.
    resize(299, 712);
    setStyleSheet(QStringLiteral("#QLeftMenuPop{\n\n}"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(1);
    gridLayout->setVerticalSpacing(20);
    gridLayout->setContentsMargins(1, 1, 1, 1);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("#widget{\nborder-radius:8px;\nbackground-color: rgb(10, 11, 12);\n}"));
    gridLayout->addWidget(widget, 0, 0);

    ButExit = new QPushButton(widget);
    ButExit->setObjectName(QStringLiteral("ButExit"));
    ButExit->setGeometry(20, 10, 30, 30);
    ButExit->setFixedSize(30, 30);
    ButExit->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; image: url(:/new/prefix1/Imges/HID_API/exit_hv.png); }"
        "QPushButton:hover { image: url(:/new/prefix1/Imges/HID_API/exit_nv.png); }"));
    ButMainWidget = newEntry(widget, "ButMainWidget", QRect(20, 70, 231, 41),
                             QStringLiteral(":/new/prefix1/Imges/QUORIX_IMGS/Layer Hoem.png"), 20);
    ButMainWidget->setText(QStringLiteral("主页"));
    ButSetwidget = newEntry(widget, "ButSetwidget", QRect(20, 130, 231, 41),
                            QStringLiteral(":/new/prefix1/Imges/QUORIX_IMGS/LayerSet.png"), 20);
    ButSetwidget->setText(QStringLiteral("设置"));
    ButFirmwareFix = newEntry(widget, "ButFirmwareFix", QRect(30, 180, 231, 41),
                              QStringLiteral(":/new/prefix1/Imges/QUORIX_IMGS/Wrench_40px.png"), 10);
    ButFirmwareFix->setText(QStringLiteral("固件修复"));

    m_Timer = new QTimer(this);
    // Drives this dialog's own geometry.
    m_Animation = new QPropertyAnimation(this, "geometry", this);
}

void QLeftMenuPop::on_LanguageChange()
{
    ButMainWidget->setText(GetLangText(317));
    ButSetwidget->setText(GetLangText(161));
}

QRect QLeftMenuPop::closedRect() const
{
    const int h = parentWidget() ? parentWidget()->height() : height();
    // The corners are inclusive. With a parent 712 high this is QRect(5, 5, 1, 698), and openRect
    // is QRect(5, 5, 296, 698).
    return QRect(QPoint(5, 5), QPoint(5, h - 10));
}

QRect QLeftMenuPop::openRect() const
{
    const int h = parentWidget() ? parentWidget()->height() : height();
    return QRect(QPoint(5, 5), QPoint(300, h - 10));
}

void QLeftMenuPop::Animationgeometry_show()
{
    // Shown before the slide starts, so its first frames are visible.
    show();
    m_Animation->stop();
    m_Animation->setDuration(SlideMs);
    m_Animation->setLoopCount(1);
    m_Animation->setStartValue(closedRect());
    m_Animation->setEndValue(openRect());
    m_Animation->start();
    // Not a wait: the menu holds nothing a device's going frees, so devices come and go meanwhile.
    NestedWait::ExecDialog(*this); // closed by the program's end like any dialog
}

void QLeftMenuPop::Animationgeometry_hide()
{
    // Starts from openRect, not the current geometry, so closing mid-opening jumps to fully open
    // first.
    m_Animation->stop();
    m_Animation->setDuration(SlideMs);
    m_Animation->setLoopCount(1);
    m_Animation->setStartValue(openRect());
    m_Animation->setEndValue(closedRect());
    m_Animation->start();
}

void QLeftMenuPop::closeMenu()
{
    Animationgeometry_hide();
    // Runs events while the slide plays.
    DelayMs(SettleMs);
    // A busy machine may not have run the slide's last frame yet: end it shut before hiding.
    if (m_Animation->state() != QAbstractAnimation::Stopped)
        m_Animation->setCurrentTime(m_Animation->duration());
    hide();
}

void QLeftMenuPop::on_ButExit_clicked()
{
    closeMenu();
}

void QLeftMenuPop::on_ButMainWidget_clicked()
{
    // Each entry closes the menu before the page changes.
    SwitchPage(&MainWidget::on_TabChangeHID_API);
}

void QLeftMenuPop::on_ButFirmwareFix_clicked()
{
    // The firmware-fix entry leads to the same page as the home entry.
    on_ButMainWidget_clicked();
}

void QLeftMenuPop::on_ButSetwidget_clicked()
{
    SwitchPage(&MainWidget::on_TabChangeGlobalSet);
}

void QLeftMenuPop::SwitchPage(void (MainWidget::*show)())
{
    closeMenu();
    MainWidget *main = MainWidget::instance();
    // There may be no main window; then only the menu closes.
    if (!main)
        return;
    main->ShowPageMask();
    DelayMs(SettleMs);
    // The delay runs events, so the main window is looked up again before use.
    if (!(main = MainWidget::instance()))
        return;
    // Opened from inside a wait, the switch itself follows that wait.
    (main->*show)();
}
