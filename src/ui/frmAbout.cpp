#include "frmAbout.h"

#include "modGlobals.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);

    auto* banner = new QLabel(QStringLiteral("Morvek"), this);
    banner->setObjectName(QStringLiteral("lblProduct"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(15.75);
    font.setBold(true);
    banner->setFont(font);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral("background: #1f5f99; color: white; padding: 8px 16px;"));
    layout->addWidget(banner);

    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(version);
    layout->addStretch();

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    resize(567, 416); // 8505 x 6240 twips at 96 dpi
}

QString frmAbout::VersionText()
{
    const QStringList parts = modGlobals::AppVersion().split(u'.');
    return QStringLiteral("Version: %1.%2 Build %3").arg(parts.value(0), parts.value(1), parts.value(2));
}
