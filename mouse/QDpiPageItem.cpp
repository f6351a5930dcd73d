#include "mouse/QDpiPageItem.h"
#include "mouse/CurrentDeviceDpiStep.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "widgets/AppFont.h"
#include "widgets/QSliderAlterMax.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>

QDpiPageItem::QDpiPageItem(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QDpiPageItem"));
    resize(353, 62);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(20);
    DpiIndex_1 = new QLabel(this);
    DpiIndex_1->setObjectName(QStringLiteral("DpiIndex_1"));
    DpiIndex_1->setMinimumWidth(50);
    Backlight_Slider = new QSliderAlterMax(this);
    Backlight_Slider->setObjectName(QStringLiteral("Backlight_Slider"));
    DpiEdit1 = new QLineEdit(this);
    DpiEdit1->setObjectName(QStringLiteral("DpiEdit1"));
    DpiEdit1->setMinimumHeight(40);
    DpiEdit1->setMaximumWidth(100);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedWidth(90); // the same room with and without the mark: the sliders line up
    auto *mark = new QHBoxLayout(widget);
    mark->setSpacing(2);
    LabelDisp = new QLabel(widget);
    LabelDisp->setObjectName(QStringLiteral("LabelDisp"));
    LabelDisp->setFixedSize(10, 10);
    LabelDisp->setStyleSheet(QStringLiteral("background-color:#FF0000;border-radius:5px;"));
    label = new QLabel(GetLangText(875), widget);
    label->setObjectName(QStringLiteral("label"));
    mark->addWidget(LabelDisp);
    mark->addWidget(label);
    row->addWidget(DpiIndex_1);
    row->addWidget(Backlight_Slider, 1);
    row->addWidget(DpiEdit1);
    row->addWidget(widget);

    m_validator = new QIntValidator(int(kMinDpi), int(kMaxDpi), DpiEdit1);
    DpiEdit1->setValidator(m_validator);
    Backlight_Slider->min = kMinDpi;
    Backlight_Slider->max = kMaxDpi;
    ApplyAppFont(DpiIndex_1, 15);
    ApplyAppFont(DpiEdit1, 15);
    ShowCurrentText();
    connect(QXM_Process::instance(), &QXM_Process::LanguageChange, this, &QDpiPageItem::ShowCurrentText);
    installEventFilter(this);
    // A right click anywhere on the row makes its stage current: the slider and the field take
    // the press themselves, so the row watches every part of it.
    for (QWidget *part : findChildren<QWidget *>())
        part->installEventFilter(this);
    DpiEdit1->setContextMenuPolicy(Qt::NoContextMenu);
    connect(Backlight_Slider, QOverload<uint>::of(&QSliderAlterMax::sliderReleased), this,
            &QDpiPageItem::on_Backlight_Slider_sliderReleased);
    connect(Backlight_Slider, &QSliderAlterMax::valueChanged, this, &QDpiPageItem::on_Backlight_Slider_valueChanged);
    connect(DpiEdit1, &QLineEdit::editingFinished, this, &QDpiPageItem::on_DpiEdit1_editingFinished);
    setMChecked(false);
}

uint QDpiPageItem::dpiValue() const
{
    // A drag in progress is no value of the stage yet: what the page stores or sends is the
    // stage's own value, whatever the handle shows at that moment.
    return m_committed;
}

QString QDpiPageItem::dpiText() const
{
    return DpiEdit1->text();
}

void QDpiPageItem::setIndex(int number)
{
    DpiIndex_1->setText(QString::number(number % 256));
}

void QDpiPageItem::setDpiRange(uint max, uint min)
{
    Backlight_Slider->max = max;
    Backlight_Slider->min = min;
    m_validator->setRange(int(min), int(max));
    uint v = Backlight_Slider->Value();
    if (v > max)
        v = max;
    else if (v < min)
        v = min;
    DpiEdit1->setText(QString::number(v));
    Backlight_Slider->setValue(v);
    // The stage the row reports follows its limits too: a current stage chosen later sends the
    // committed values, and those may not lie past the limits the preset names.
    m_committed = std::max(min, std::min(max, m_committed));
}

void QDpiPageItem::setDpi(uint value)
{
    // A value past the row's limits is held at the nearest one, in the field and as committed
    // alike: what the row shows is what is sent and stored.
    Backlight_Slider->setValue(value);
    m_committed = Backlight_Slider->Value();
    DpiEdit1->setText(QString::number(m_committed));
}

void QDpiPageItem::setColor(const QColor &colour)
{
    DpiEdit1->setStyleSheet(QStringLiteral("QLineEdit{background-color: #00000000;color: rgb(255, 255, 255);"
                                           "border:3px solid rgba(%1,%2,%3,255);border-radius:8px;}")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue()));
}

void QDpiPageItem::setMChecked(bool checked)
{
    LabelDisp->hide();
    label->hide();
    m_checked = checked;
    if (checked) {
        LabelDisp->show();
        label->show();
    }
}

QVector<uint> QDpiPageItem::VisibleStageValues(const QListWidget *list)
{
    QVector<uint> values;
    for (int i = 0; list && i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        auto *row = qobject_cast<QDpiPageItem *>(list->itemWidget(item));
        if (row && !item->isHidden())
            values.append(row->committedValue());
    }
    return values;
}

void QDpiPageItem::on_Backlight_Slider_valueChanged(uint value)
{
    DpiEdit1->setText(QString::number(value));
}

void QDpiPageItem::on_DpiEdit1_editingFinished()
{
    bool number = false;
    const uint typed = DpiEdit1->text().toUInt(&number);
    if (number)
        Backlight_Slider->setValue(typed);
}

void QDpiPageItem::on_Backlight_Slider_sliderReleased(uint value)
{
    // A release that commits nothing puts handle and field back on the stage's value: a number
    // shown but never sent would later be stored and sent by another stage's change.
    const uint distance = value > m_committed ? value - m_committed : m_committed - value;
    if (TakeDeviceStep() <= 0 || distance < 11) {
        ShowCommitted();
        return;
    }
    Commit(Backlight_Slider->snapped(float(value))); // the step the drag showed
}

int QDpiPageItem::TakeDeviceStep()
{
    // The slider snaps to the device's step, so the field shows while dragging what a release
    // there commits.
    const int step = CurrentDeviceDpiStep();
    Backlight_Slider->stepSize = step;
    return step;
}

void QDpiPageItem::ShowCommitted()
{
    Backlight_Slider->setValue(m_committed);
    DpiEdit1->setText(QString::number(m_committed));
}

void QDpiPageItem::CommitTyped()
{
    const int step = CurrentDeviceDpiStep();
    if (step <= 0 || m_committing)
        return;
    bool number = false;
    const uint typed = DpiEdit1->text().toUInt(&number);
    m_committing = true;
    DpiEdit1->clearFocus();
    if (number) {
        Backlight_Slider->setValue(typed);
        Commit(Backlight_Slider->Value() / uint(step) * uint(step));
    } else {
        // A cleared field names no value: the stage keeps its own and shows it again.
        ShowCommitted();
    }
    m_committing = false;
}

void QDpiPageItem::Commit(uint rounded)
{
    // Rounding down must not leave the row's range: the next step up is taken instead.
    const int step = CurrentDeviceDpiStep();
    while (step > 0 && rounded < Backlight_Slider->min)
        rounded += uint(step);
    QListWidget *list = nullptr;
    for (QWidget *w = parentWidget(); w && !list; w = w->parentWidget())
        list = qobject_cast<QListWidget *>(w);
    if (VisibleStageValues(list).contains(rounded)) {
        ShowCommitted();
        // Another stage's value: the jump back is said, not taken for a fault. Its own value
        // (a field left unchanged) is no refusal.
        if (rounded != m_committed)
            if (MainWidget *main = MainWidget::instance())
                main->ShowBottomTip(QString(), GetLangText(1095).arg(rounded).arg(m_committed));
        return;
    }
    m_committed = rounded;
    DpiEdit1->setText(QString::number(rounded));
    Backlight_Slider->setValue(rounded);
    Q_EMIT valueChange(this, rounded);
}

// The mark's text fits the room the row keeps beside the mark's dot, in every language.
void QDpiPageItem::ShowCurrentText()
{
    label->setText(GetLangText(875));
    const QLayout *mark = widget->layout();
    const QMargins m = mark->contentsMargins();
    FitAppFont(label, label->text(), 15,
               widget->maximumWidth() - m.left() - m.right() - LabelDisp->width() - mark->spacing());
}

bool QDpiPageItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Backlight_Slider && event->type() == QEvent::MouseButtonPress)
        TakeDeviceStep(); // the device may have changed since the row was filled
    if (watched != this && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (isEnabled())
            Q_EMIT RefushDefultDpiUi(this);
        return true; // taken here: the row's own press would make it current twice
    }
    if (watched == DpiEdit1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                CommitTyped();
        } else if (event->type() == QEvent::FocusOut) {
            CommitTyped();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QDpiPageItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && isEnabled())
        Q_EMIT RefushDefultDpiUi(this);
    QWidget::mousePressEvent(event);
}
