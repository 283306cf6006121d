/*
 * Shows the Markdown manual in one non-modal window that deletes itself when closed. g_shown is a
 * guarded pointer to that window and becomes null once it is gone, so ShowManual either brings the
 * open window forward or looks for the first readable candidate file and opens a new one. If no
 * candidate is found the user is told where the manual was looked for.
 */
#include "frmHelp.h"

#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<frmHelp> g_shown;

} // namespace

frmHelp::frmHelp(const QString& manual, QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(tr("Morvek TAPI Monitor – Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_browser->setObjectName(QStringLiteral("manual"));
    m_browser->setOpenExternalLinks(true);
    // Relative links and images in the manual are resolved against the manual's own folder.
    m_browser->setSearchPaths({QFileInfo(manual).absolutePath()});
    // An empty path or an unreadable file gives an empty page.
    m_browser->setMarkdown(manual.isEmpty() ? QString() : QString::fromUtf8([&manual] {
        QFile file(manual);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }()));
    layout->addWidget(m_browser, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    const QScreen* shown = parent ? parent->screen() : screen();
    const QRect available = shown ? shown->availableGeometry() : QRect(0, 0, 1024, 768);
    // Width is at most 900 and height four fifths of the screen's free area; with the 1024 by 768
    // fallback that is 900 by 614.
    resize(std::min(900, available.width()), std::min(available.height() * 4 / 5, available.height()));
}

frmHelp::~frmHelp() = default;

QStringList frmHelp::ManualCandidates()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The single candidate is the doc folder under share, beside the directory that holds the
    // program.
    return {QDir::cleanPath(program + QStringLiteral("/../share/doc/morvek-tapi-monitor/README.md"))};
}

bool frmHelp::ShowManual(QWidget* owner)
{
    if (g_shown) {
        g_shown->show();
        g_shown->raise();
        g_shown->activateWindow();
        return true;
    }
    QString manual;
    for (const QString& candidate : ManualCandidates()) {
        if (QFileInfo(candidate).isFile() && QFileInfo(candidate).isReadable()) {
            manual = candidate;
            break;
        }
    }
    if (manual.isEmpty()) {
        // The message names the first candidate path, the one the user should look for.
        modLog::LogMsgBox(modHelper::FillTemplate(QStringLiteral("The manual cannot be found. It is looked for as %s."),
                                                  {ManualCandidates().constFirst()}),
                          vbExclamation, modGlobals::kMsgBoxTitle);
        return false;
    }
    g_shown = new frmHelp(manual, owner);
    g_shown->show();
    return true;
}

frmHelp* frmHelp::Shown()
{
    return g_shown;
}
