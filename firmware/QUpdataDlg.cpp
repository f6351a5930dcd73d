/*
 * Builds and runs the shared firmware-update dialog. Instance makes it lazily, setupUi builds its
 * widgets in code, on_pop shows it modally, and on_Hidebutton switches it to its ended state.
 * While an update runs, m_wait holds a NestedWait scope around exec(). The update's end releases
 * that scope early, and OK (or a close after the end) queues a device version check and lifts the
 * main window's mask. showEvent resets the progress, text and OK button on every showing, so the
 * reused dialog never keeps the last update's end state.
 */
#include "firmware/QUpdataDlg.h"
#include "app/NestedWait.h"

#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "device/HID_API.h"
#include "firmware/Q_ZY_FW_Updata.h"
#include "widgets/AppFont.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Made by Instance on its first call and never deleted here; ExistingInstance reads it without
// making it.
QUpdataDlg *s_dialog = nullptr;

// Half the size difference, halves rounded away from zero (the offset may be negative).
QPoint CentredOffset(const QSize &outer, const QSize &inner)
{
    // Example: an outer width of 1089 and an inner width of 400 give 344.5, rounded to 345; an
    // inner width of 1200 gives -55.5, rounded to -56.
    return QPoint(int(std::lround((outer.width() - inner.width()) / 2.0)),
                  int(std::lround((outer.height() - inner.height()) / 2.0)));
}
}

QUpdataDlg *QUpdataDlg::Instance()
{
    if (!s_dialog)
        s_dialog = new QUpdataDlg;
    return s_dialog;
}

QUpdataDlg *QUpdataDlg::ExistingInstance()
{
    return s_dialog;
}

QUpdataDlg::QUpdataDlg() : QDialog(nullptr)
{
    setupUi();
    // Frameless with a translucent background, only the rounded, styled inner widget paints; the
    // outer layout's margin stays see-through.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(pushButton, &QPushButton::clicked, this, &QUpdataDlg::on_pushButton_clicked);
}

void QUpdataDlg::setupUi()
{
    setObjectName(QStringLiteral("QUpdataDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(1089, 859);
    verticalLayout = new QVBoxLayout(this);
    m_inerWidget = new QWidget(this);
    m_inerWidget->setObjectName(QStringLiteral("m_inerWidget"));
    // Without this attribute a plain QWidget would not paint the ID selector's background and
    // border radius.
    m_inerWidget->setAttribute(Qt::WA_StyledBackground);
    m_inerWidget->setStyleSheet(QStringLiteral("#m_inerWidget{border-radius:10px;background:rgb(0, 1, 2);}"));
    verticalLayout->addWidget(m_inerWidget);
    innerLayout = new QVBoxLayout(m_inerWidget);
    innerLayout->setContentsMargins(40, 40, 40, 40);

    ImgLabel = new QLabel(m_inerWidget);
    ImgLabel->setObjectName(QStringLiteral("ImgLabel"));
    ImgLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Stretch 4 gives the picture most of the spare height, and it sits at the bottom, just above
    // the product button.
    innerLayout->addWidget(ImgLabel, 4);

    // Placeholder text; SetButtonText and SetButtonVersion replace it for each product.
    ProductName = new QPushButton(QStringLiteral("66"), m_inerWidget);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(LoadAppFont(35));
    ProductName->setStyleSheet(QStringLiteral("QPushButton{color:white;background:rgb(19, 18, 19);border-radius:10px;"
                                              "border:1px solid transparent;}"));
    auto *productRow = new QHBoxLayout;
    productRow->addStretch(1);
    productRow->addWidget(ProductName);
    productRow->addStretch(1);
    innerLayout->addLayout(productRow);

    progressBar = new QProgressBar(m_inerWidget);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedHeight(15);
    progressBar->setRange(0, 100);
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setFont(LoadAppFont(15));
    progressBar->setStyleSheet(QStringLiteral("QProgressBar{color:white;background:transparent;border-radius:5px;}"
                                              "QProgressBar::chunk{border-radius:3px;background:#305284;}"));
    innerLayout->addWidget(progressBar);

    InfoText = new QLabel(m_inerWidget);
    InfoText->setObjectName(QStringLiteral("InfoText"));
    InfoText->setWordWrap(true);
    InfoText->setAlignment(Qt::AlignCenter);
    InfoText->setFont(LoadAppFont(15));
    InfoText->setStyleSheet(QStringLiteral("color:white;"));
    innerLayout->addWidget(InfoText);

    // showEvent replaces this with language text 133 on every showing.
    pushButton = new QPushButton(QStringLiteral("好的"), m_inerWidget);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMinimumHeight(50);
    pushButton->setFont(LoadAppFont(15));
    pushButton->setStyleSheet(QStringLiteral("QPushButton{color:rgb(235, 235, 235);background:#305284;border-radius:5px;"
                                             "padding-left:7px;padding-right:7px;}"
                                             "QPushButton:hover{background:#35678f;}"));
    auto *okRow = new QHBoxLayout;
    okRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    okRow->addWidget(pushButton);
    okRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // With stretches 2:3:2, the OK button gets three sevenths of the row's width.
    okRow->setStretch(0, 2);
    okRow->setStretch(1, 3);
    okRow->setStretch(2, 2);
    innerLayout->addLayout(okRow);
}

void QUpdataDlg::SetProductImage(const QImage &image)
{
    ImgLabel->setPixmap(QPixmap::fromImage(image));
}

void QUpdataDlg::SetButtonText(const QString &text)
{
    ProductName->setText(text);
}

void QUpdataDlg::SetButtonVersion(const QString &version)
{
    // Example: "Mouse V1.02" with "V1.05" gives "Mouse " + "V1.05"; the split drops the V, so the
    // given text must carry it. The split is case-sensitive, and a text with no V is kept whole
    // and appended to.
    ProductName->setText(ProductName->text().split(QLatin1Char('V')).first() + version);
}

QString QUpdataDlg::ButtonText() const
{
    return ProductName->text();
}

QString QUpdataDlg::MessageText() const
{
    return InfoText->text();
}

int QUpdataDlg::Progress() const
{
    return progressBar->value();
}

bool QUpdataDlg::IsOkShown() const
{
    // isHidden, not isVisible: the answer does not depend on whether the dialog itself is on
    // screen.
    return !pushButton->isHidden();
}

QScreen *QUpdataDlg::ScreenAtCursor()
{
    const QPoint at = QCursor::pos();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->geometry().contains(at))
            return screen;
    // Null when the cursor lies on no screen's geometry; on_Hidebutton then leaves the main window
    // where it is.
    return nullptr;
}

void QUpdataDlg::on_DispText(QString text)
{
    InfoText->setText(text);
}

void QUpdataDlg::on_DispStup(int stup)
{
    progressBar->setValue(stup);
    // Logs only at multiples of ten, so a run from 0 to 100 writes eleven lines plus any repeats
    // of those values.
    if (stup % 10 == 0)
        WriteLogLine(QString::asprintf("updata: %d", stup));
}

void QUpdataDlg::on_pop()
{
    // A dialog already on screen keeps its one modal loop.
    if (isVisible())
        return;
    // The scope covers the whole modal loop; the reset after exec() releases it only if
    // on_Hidebutton has not already done so.
    m_wait.reset(new NestedWait::Scope);
    exec();
    m_wait.reset();
}

void QUpdataDlg::on_hide()
{
    // Hides without going through OK: no version check is queued and the mask is not lifted here.
    hide();
    // Only an updater that exists is asked to quit: making one here would load the library.
    if (Q_ZY_FW_Updata *zy = Q_ZY_FW_Updata::ExistingInstance())
        zy->quit();
}

void QUpdataDlg::on_Hidebutton()
{
    m_wait.reset(); // the update has ended: nothing it held is held any more
    if (NestedWait::EndRequested()) {
        // The program's end waited for the update (a firmware write is never cut short); it
        // follows now, without asking for OK.
        hide();
        return;
    }
    // From now on reject accepts closes, because it ignores them while OK is hidden.
    pushButton->show();
    MainWidget *main = MainWidget::instance();
    if (!main)
        return;
    // The main window is centred on the screen under the cursor first, and the dialog is then
    // centred on it, so both end on the user's current screen.
    if (QScreen *screen = ScreenAtCursor()) {
        const QRect area = screen->geometry();
        main->move(area.topLeft() + CentredOffset(area.size(), main->size()));
    }
    CentreOnMainWindow();
}

void QUpdataDlg::on_pushButton_clicked()
{
    // The devices that came back from their updates are listed once this dialog's wait is over:
    // their versions are checked after them.
    if (HID_API *hid = HID_API::instance())
        NestedWait::AfterWaits(hid, [hid] { hid->on_CheckHidDeviceVersions(false); });
    // Takes down the mask that showEvent put up.
    if (MainWidget *main = MainWidget::instance())
        main->HideMaskGray();
    hide();
}

void QUpdataDlg::reject()
{
    // Hidden mid-update it could show neither the end nor the OK that lifts the mask; the
    // update's end closes it by itself when the program ends.
    if (!IsOkShown())
        return;
    if (NestedWait::EndRequested())
        QDialog::reject(); // the program ends: nothing more is looked for
    else
        on_pushButton_clicked();
}

void QUpdataDlg::CentreOnMainWindow()
{
    if (MainWidget *main = MainWidget::instance())
        move(main->pos() + CentredOffset(main->size(), size()));
}

void QUpdataDlg::showEvent(QShowEvent *event)
{
    // Puts up the main window's mask for the whole update; on_pushButton_clicked takes it down.
    if (MainWidget *main = MainWidget::instance())
        main->ShowMaskGray(false, false);
    CentreOnMainWindow();
    progressBar->setValue(0);
    progressBar->show();
    InfoText->setText(QStringLiteral("Load upf File"));
    // Every showing starts with OK hidden, so closes are ignored until on_Hidebutton shows it.
    pushButton->hide();
    pushButton->setText(GetLangText(133));
    InfoText->setText(GetLangText(414));
    QDialog::showEvent(event);
}

void SetUpdateDialogProduct(const QString &text)
{
    // Makes the dialog if it does not exist yet, so this call alone can build the window.
    QUpdataDlg::Instance()->SetButtonText(text);
}
