#include "frmAbout.h"

#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

frmAbout* g_shown = nullptr;

QLabel* label(const QString& text, const QString& name, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(name);
    shown->setTextFormat(Qt::PlainText); // a path or name with "<" is text, not markup
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return shown;
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    // No caption and no taskbar entry: the box draws its own frame.
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    g_shown = this;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    frame->setStyleSheet(QStringLiteral("QFrame#frame { border: 1px solid palette(dark); }"));
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 16);
    layout->setSpacing(0);

    // The banner across the top, with the product name on it.
    auto* banner = new QLabel(QStringLiteral("Morvek"), frame);
    banner->setObjectName(QStringLiteral("lblProduct"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(15.75);
    font.setBold(true);
    banner->setFont(font);
    banner->setMinimumHeight(44); // 660 twips
    banner->setStyleSheet(QStringLiteral("QLabel#lblProduct { color: white; padding: 0 20px; background: "
                                         "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f5f99, stop:1 #4a90d9); }"));
    layout->addWidget(banner);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 24, 24, 12);
    body->setSpacing(24);
    auto* icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/morvek-tapi-monitor.svg")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignTop);
    body->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    auto* name = label(modGlobals::kCallTableCaption, QStringLiteral("lblName"), frame);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    nameFont.setBold(true);
    name->setFont(nameFont);
    texts->addWidget(name);
    texts->addWidget(label(VersionText(), QStringLiteral("lblVersion"), frame));
    texts->addWidget(label(tr("Watches your telephone lines, names every caller from the phone book, "
                              "keeps a list of all calls and shares them with the other workstations "
                              "of the office."),
                           QStringLiteral("lblDescription"), frame));
    // Where this monitor keeps its files: what an admin asks first. Each path is shown whole,
    // broken after a "/" where it is longer than a line; the tooltip has it in one piece.
    auto* where = new QFormLayout;
    where->setContentsMargins(0, 12, 0, 0);
    where->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const clsSettings* settings = modGlobals::Settings();
    const auto fact = [&](const QString& caption, const QString& value, const QString& objectName) {
        const QString path = QDir::toNativeSeparators(value);
        QLabel* shown = label(path, objectName, frame);
        shown->setWordWrap(false);
        shown->setText(WrapPath(path, shown->fontMetrics(), kPathWidth));
        shown->setToolTip(path);
        where->addRow(caption, shown);
    };
    fact(tr("Settings:"), mvkghlp::StoreFile(), QStringLiteral("lblSettings"));
    if (settings) {
        fact(tr("Calls file:"), settings->FileSaveCalls(), QStringLiteral("lblCallsFile"));
        fact(tr("Phone book:"), settings->IdFile(), QStringLiteral("lblPhoneBook"));
    }
    fact(QStringLiteral("Qt:"), QString::fromLatin1(qVersion()), QStringLiteral("lblQt"));
    texts->addLayout(where);
    texts->addStretch();
    body->addLayout(texts, 1);
    layout->addLayout(body, 1);

    auto* ok = new QPushButton(tr("&Ok"), frame);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setMinimumWidth(96);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // 8505 x 6240 twips at 96 dpi, taller where long paths take more lines.
    setFixedSize(567, std::max(416, sizeHint().height()));
}

QString frmAbout::WrapPath(const QString& path, const QFontMetrics& metrics, int width)
{
    // Pieces that end with a separator; a piece wider than a line on its own is cut where it must.
    QStringList lines;
    QString line;
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype end = path.indexOf(QDir::separator(), start);
        end = end < 0 ? path.size() : end + 1;
        QString piece = path.mid(start, end - start);
        start = end;
        if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > width) {
            lines << line;
            line.clear();
        }
        while (metrics.horizontalAdvance(line + piece) > width && piece.size() > 1) {
            qsizetype fits = 1;
            while (fits < piece.size() && metrics.horizontalAdvance(line + piece.left(fits + 1)) <= width)
                ++fits;
            lines << line + piece.left(fits);
            line.clear();
            piece = piece.mid(fits);
        }
        line += piece;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

frmAbout::~frmAbout()
{
    if (g_shown == this)
        g_shown = nullptr;
}

frmAbout* frmAbout::Shown()
{
    return g_shown;
}

QString frmAbout::VersionText()
{
    const QStringList parts = modGlobals::AppVersion().split(u'.');
    return tr("Version: %1.%2 Build %3").arg(parts.value(0), parts.value(1), parts.value(2));
}
