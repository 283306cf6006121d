#include "frmSettings.h"

#include "Admission.h"
#include "MorvekError.h"
#include "TextConvert.h"
#include "VERazad.h"
#include "clsCommonDialog.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"
#include "modMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kReadName = QStringLiteral("Settings:ReadSettings");
const QString kSaveName = QStringLiteral("Settings:SaveSettings");
const QString kTitle = QStringLiteral("General Settings");
const QString kRefusedText = QStringLiteral("These settings were refused, so nothing was stored; correct them, "
                                            "or Cancel to keep the settings as they are:\n\n");
// From here on a history costs a noticeably slower start and much memory.
constexpr qint32 kLargeHistory = 100000;
using Id = clsSettings::Id;

clsSettings& settings()
{
    return *modGlobals::Settings();
}

QLabel* buddyLabel(const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    return label;
}

// A page that scrolls where the screen is too low for it (a netbook's 600 pixels), so that OK and
// Cancel below it always stay on the screen. Its size hint is its page's whole size: on a screen
// that is large enough nothing scrolls.
class PageScroller : public QScrollArea
{
public:
    explicit PageScroller(QWidget* page)
    {
        setWidget(page);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override
    {
        const QSize page = widget()->sizeHint();
        return {page.width() + verticalScrollBar()->sizeHint().width(), page.height()};
    }
};

} // namespace

frmSettings::frmSettings(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(kTitle);
    setModal(false);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    // The office server's address and network fields are checked as the command line checks them.
    Admission::InstallSettingRules();

    const auto check = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QLatin1String(name));
        connect(box, &QCheckBox::clicked, this, &frmSettings::ApplyRules);
        return box;
    };
    const auto text = [this](const char* name, int maxLength = 32767) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(maxLength);
        return box;
    };
    const auto group = [this](const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        return std::make_pair(box, new QGridLayout(box));
    };

    // The general page.
    m_network = check("chkNetwork", QStringLiteral("&Use network mode"));
    m_server = check("chkServer", QStringLiteral("This is  the &server"));
    m_sendInfo = check("chkSendInfo", QStringLiteral("Send TAPI &information to server"));
    const auto portRange = clsSettings::Range(Id::NetworkPort);
    m_port = numberField("txtPort", portRange.first, portRange.second, 5);
    m_serverName = text("txtServer");
    m_saveCalls = check("chkSaveCalls", QStringLiteral("&Save calls to file"));
    m_callsFile = text("txtCallsFile");
    m_callsBrowse = browseButton("cmdCallsFile");
    const auto readRange = clsSettings::Range(Id::ReadOldCalls);
    m_readOld = numberField("txtReadOldCalls", readRange.first, readRange.second);
    const auto linesRange = clsSettings::Range(Id::MaxCallLines);
    m_maxLines = numberField("txtMaxCallLines", linesRange.first, linesRange.second);
    m_prefix = text("txtFirstDigit", 1);
    const auto digitsRange = clsSettings::Range(Id::MaxIntDigits);
    m_maxDigits = numberField("txtMaxIntDigits", digitsRange.first, digitsRange.second, 1);
    m_tray = check("chkTray", QStringLiteral("&Minimize to System-Tray"));
    m_autoStart = check("chkAutoStart", QStringLiteral("&Auto-Startup"));
    m_popUp = check("chkPopUp", QStringLiteral("P&op-Up on new call information"));
    const auto inactiveRange = clsSettings::Range(Id::InactiveTime);
    m_inactive = numberField("txtInactiveTime", inactiveRange.first, inactiveRange.second);
    m_idFile = text("txtIdFile");
    m_idBrowse = browseButton("cmdIdFile");
    // What the numbers mean where the range alone does not say it.
    m_readOld->setToolTip(rangeText(m_readOld) + QStringLiteral("; 0: the call table starts empty. Every record "
                                                                "read makes the start slower."));
    m_maxLines->setToolTip(rangeText(m_maxLines) + QStringLiteral("; past it the oldest rows leave the table. Every "
                                                                  "row held takes memory."));
    m_inactive->setToolTip(rangeText(m_inactive) + QStringLiteral("; 0: never minimise."));
    auto* inactiveNote = new QLabel(QStringLiteral("0 = never minimise"), this);
    inactiveNote->setObjectName(QStringLiteral("lblInactiveTime"));
    m_historyNote = new QLabel(QStringLiteral("Many records: the start reads them all and the call table holds them "
                                              "all, which takes time and memory."),
                               this);
    m_historyNote->setObjectName(QStringLiteral("lblHistory"));
    m_historyNote->setWordWrap(true);
    m_historyNote->hide();
    connect(m_readOld, &QLineEdit::textChanged, this, &frmSettings::showHistoryNote);
    connect(m_maxLines, &QLineEdit::textChanged, this, &frmSettings::showHistoryNote);

    auto* general = new QWidget(this);
    auto* generalLayout = new QVBoxLayout(general);
    {
        auto [box, grid] = group(QStringLiteral("Network"));
        grid->addWidget(m_network, 0, 0, 1, 2);
        grid->addWidget(m_server, 0, 2, 1, 2);
        grid->addWidget(m_sendInfo, 1, 0, 1, 4);
        grid->addWidget(buddyLabel(QStringLiteral("P&ort number"), m_port), 2, 0);
        grid->addWidget(m_port, 2, 1);
        grid->addWidget(buddyLabel(QStringLiteral("Server&name / IP"), m_serverName), 2, 2);
        grid->addWidget(m_serverName, 2, 3);
        grid->setColumnStretch(3, 1);
        generalLayout->addWidget(box);
    }
    {
        auto [box, grid] = group(QStringLiteral("Record"));
        grid->addWidget(m_saveCalls, 0, 0, 1, 3);
        grid->addWidget(m_callsFile, 1, 0, 1, 2);
        grid->addWidget(m_callsBrowse, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("How many historic records to read at &start-up"), m_readOld), 2, 0);
        grid->addWidget(m_readOld, 2, 1, 1, 2, Qt::AlignLeft);
        grid->addWidget(buddyLabel(QStringLiteral("How many records to hold in &memory"), m_maxLines), 3, 0);
        grid->addWidget(m_maxLines, 3, 1, 1, 2, Qt::AlignLeft);
        grid->addWidget(m_historyNote, 4, 0, 1, 3);
        grid->setColumnStretch(1, 1);
        generalLayout->addWidget(box);
    }
    {
        auto [box, grid] = group(QStringLiteral("PBX"));
        grid->addWidget(buddyLabel(QStringLiteral("&Prefix for external calls"), m_prefix), 0, 0);
        grid->addWidget(m_prefix, 0, 1, Qt::AlignLeft);
        grid->addWidget(buddyLabel(QStringLiteral("&Max digits for internal number"), m_maxDigits), 1, 0);
        grid->addWidget(m_maxDigits, 1, 1, Qt::AlignLeft);
        m_prefix->setFixedWidth(m_maxDigits->sizeHint().height() * 2);
        m_maxDigits->setFixedWidth(m_maxDigits->sizeHint().height() * 2);
        grid->setColumnStretch(1, 1);
        generalLayout->addWidget(box);
    }
    {
        auto [box, grid] = group(QStringLiteral("Behaviour"));
        grid->addWidget(m_tray, 0, 0);
        grid->addWidget(m_autoStart, 0, 1);
        grid->addWidget(m_popUp, 1, 0, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("Minimize after seconds of &inactivity"), m_inactive), 2, 0);
        auto* inactive = new QHBoxLayout;
        inactive->addWidget(m_inactive);
        inactive->addWidget(inactiveNote);
        inactive->addStretch();
        grid->addLayout(inactive, 2, 1);
        generalLayout->addWidget(box);
    }
    {
        auto [box, grid] = group(QStringLiteral("Number to Names"));
        grid->addWidget(buddyLabel(QStringLiteral("&Store in file"), m_idFile), 0, 0);
        grid->addWidget(m_idFile, 0, 1);
        grid->addWidget(m_idBrowse, 0, 2);
        grid->setColumnStretch(1, 1);
        generalLayout->addWidget(box);
    }
    generalLayout->addStretch();

    // The lines and server page: what the Linux monitor adds.
    m_provider = new QComboBox(this);
    m_provider->setObjectName(QStringLiteral("cboProvider"));
    m_provider->addItem(QStringLiteral("Simulated lines (sim)"), QStringLiteral("sim"));
    m_provider->addItem(QStringLiteral("SIP accounts through the softphone baresip (sip)"), QStringLiteral("sip"));
    connect(m_provider, &QComboBox::currentIndexChanged, this, &frmSettings::ApplyRules);
    m_accountList = new QListWidget(this);
    m_accountList->setObjectName(QStringLiteral("lstAccounts"));
    m_sipAddress = text("txtSipAddress");
    m_sipAddress->setPlaceholderText(QStringLiteral("sip:201@pbx.example.com"));
    m_sipRegistrar = text("txtSipRegistrar");
    m_sipRegistrar->setPlaceholderText(QStringLiteral("the address's domain"));
    m_sipUser = text("txtSipUser");
    m_sipUser->setPlaceholderText(QStringLiteral("the address's user"));
    m_sipPassword = text("txtSipPassword");
    m_sipPassword->setEchoMode(QLineEdit::Password);
    m_sipPasswordNote = new QLabel(this);
    m_sipPasswordNote->setObjectName(QStringLiteral("lblSipPassword"));
    auto* addAccount = new QPushButton(QStringLiteral("A&dd account"), this);
    addAccount->setObjectName(QStringLiteral("cmdAddAccount"));
    auto* removeAccount = new QPushButton(QStringLiteral("Remo&ve account"), this);
    removeAccount->setObjectName(QStringLiteral("cmdRemoveAccount"));
    connect(addAccount, &QPushButton::clicked, this, &frmSettings::addAccount);
    connect(removeAccount, &QPushButton::clicked, this, &frmSettings::removeAccount);
    connect(m_accountList, &QListWidget::currentRowChanged, this, &frmSettings::showAccount);
    for (QLineEdit* field : {m_sipAddress, m_sipRegistrar, m_sipUser, m_sipPassword})
        connect(field, &QLineEdit::textEdited, this, &frmSettings::editAccount);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cboSoftphone"));
    m_mode->addItem(QStringLiteral("Started by the monitor (own)"), QStringLiteral("own"));
    m_mode->addItem(QStringLiteral("A baresip that runs already (attach)"), QStringLiteral("attach"));
    connect(m_mode, &QComboBox::currentIndexChanged, this, &frmSettings::ApplyRules);
    m_controlAddress = text("txtControlAddress");
    m_controlAddress->setPlaceholderText(QStringLiteral("127.0.0.1:4444"));
    m_allowedClients = text("txtAllowedClients");
    m_allowedClients->setPlaceholderText(QStringLiteral("loopback and this machine's networks"));
    m_listenAddress = text("txtListenAddress");
    m_listenAddress->setPlaceholderText(QStringLiteral("all addresses"));
    const auto connectionsRange = clsSettings::Range(Id::MaxConnections);
    m_maxConnections = numberField("txtMaxConnections", connectionsRange.first, connectionsRange.second, 5);

    auto* lines = new QWidget(this);
    auto* linesLayout = new QVBoxLayout(lines);
    {
        auto [box, grid] = group(QStringLiteral("Telephone lines"));
        grid->addWidget(buddyLabel(QStringLiteral("Line &provider"), m_provider), 0, 0);
        grid->addWidget(m_provider, 0, 1);
        grid->setColumnStretch(1, 1);
        linesLayout->addWidget(box);
    }
    {
        auto [box, grid] = group(QStringLiteral("SIP accounts"));
        m_sipGroup = box;
        grid->addWidget(m_accountList, 0, 0, 5, 1);
        grid->addWidget(buddyLabel(QStringLiteral("Addr&ess"), m_sipAddress), 0, 1);
        grid->addWidget(m_sipAddress, 0, 2);
        grid->addWidget(buddyLabel(QStringLiteral("&Registrar"), m_sipRegistrar), 1, 1);
        grid->addWidget(m_sipRegistrar, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("&User for login"), m_sipUser), 2, 1);
        grid->addWidget(m_sipUser, 2, 2);
        grid->addWidget(buddyLabel(QStringLiteral("Pass&word"), m_sipPassword), 3, 1);
        grid->addWidget(m_sipPassword, 3, 2);
        grid->addWidget(m_sipPasswordNote, 4, 1, 1, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(addAccount);
        buttons->addWidget(removeAccount);
        buttons->addStretch();
        grid->addLayout(buttons, 5, 0, 1, 3);
        grid->addWidget(buddyLabel(QStringLiteral("&Softphone"), m_mode), 6, 0);
        grid->addWidget(m_mode, 6, 1, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("Con&trol address"), m_controlAddress), 7, 0);
        grid->addWidget(m_controlAddress, 7, 1, 1, 2);
        grid->setColumnStretch(2, 1);
        m_accountList->setMaximumWidth(fontMetrics().averageCharWidth() * 34);
        linesLayout->addWidget(box);
    }
    {
        auto [box, grid] = group(QStringLiteral("Office server"));
        m_serverGroup = box;
        grid->addWidget(buddyLabel(QStringLiteral("&Allowed clients (addresses, networks)"), m_allowedClients), 0, 0);
        grid->addWidget(m_allowedClients, 0, 1);
        grid->addWidget(buddyLabel(QStringLiteral("Liste&n address"), m_listenAddress), 1, 0);
        grid->addWidget(m_listenAddress, 1, 1);
        grid->addWidget(buddyLabel(QStringLiteral("&Most connections at once"), m_maxConnections), 2, 0);
        grid->addWidget(m_maxConnections, 2, 1, Qt::AlignLeft);
        grid->setColumnStretch(1, 1);
        linesLayout->addWidget(box);
    }
    linesLayout->addStretch();

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("tabPages"));
    pages->addTab(new PageScroller(general), QStringLiteral("&General"));
    pages->addTab(new PageScroller(lines), QStringLiteral("&Lines and server"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &frmSettings::SaveSettings);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc too
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Top to bottom, as the fields stand; a disabled field is passed over.
    const QList<QWidget*> order{m_network,   m_server,    m_sendInfo,    m_port,      m_serverName,
                                m_saveCalls, m_callsFile, m_callsBrowse, m_readOld,   m_maxLines,
                                m_prefix,    m_maxDigits, m_tray,        m_autoStart, m_popUp,
                                m_inactive,  m_idFile,    m_idBrowse,    ok,          cancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_callsBrowse, &QToolButton::clicked, this, [this] {
        browse(m_callsFile, QStringLiteral("Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*"),
               QStringLiteral("Define Export File"));
    });
    connect(m_idBrowse, &QToolButton::clicked, this, [this] {
        browse(m_idFile, QStringLiteral("Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*"),
               QStringLiteral("Define Phone Book File"));
    });
}

frmSettings::~frmSettings() = default;

frmSettings* frmSettings::Open(QWidget* parent)
{
    auto* dialog = new frmSettings(parent);
    dialog->ReadSettings();
    dialog->fitToScreen();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void frmSettings::fitToScreen()
{
    QSize size = sizeHint();
    const QScreen* screen = this->screen();
    if (!screen) {
        setFixedSize(size);
        return;
    }
    // A fixed border: the size the fields need, but no taller than the screen leaves room for,
    // title bar and frame included (the pages scroll then).
    const QRect available = screen->availableGeometry();
    // The window manager's title bar is not known before the window is shown: room for a tall one.
    const int frame =
        std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 3 * fontMetrics().height()) +
        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    size = size.boundedTo(QSize(available.width(), available.height() - frame));
    setFixedSize(size);
    // Centred, the title bar within the screen.
    move(available.left() + std::max(0, (available.width() - size.width()) / 2),
         available.top() + std::max(0, (available.height() - size.height() - frame) / 2));
}

void frmSettings::reject()
{
    Unload(); // Cancel, Esc: nothing is stored
}

void frmSettings::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    Unload();
}

void frmSettings::Unload()
{
    if (m_unloading)
        return;
    m_unloading = true;
    hide();
    deleteLater();
}

namespace {

// Digits of a whole number within the range: a keystroke that leaves the range is not taken (the
// stock validator lets "99999" stand in a field that ends at 65535, to be dropped later).
class RangeValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;
    State validate(QString& input, int& pos) const override
    {
        bool number = false;
        const qlonglong value = input.toLongLong(&number);
        if (number && value > top())
            return Invalid;
        return QIntValidator::validate(input, pos);
    }
};

} // namespace

QLineEdit* frmSettings::numberField(const char* name, qint32 minimum, qint32 maximum, int maxLength)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    // Digits only: a keystroke that makes no number of the range is not taken. What is left
    // incomplete (empty, or below the smallest) is named on OK.
    box->setValidator(new RangeValidator(minimum, maximum, box));
    box->setMaxLength(std::min(maxLength, static_cast<int>(QString::number(maximum).size())));
    const QString range = rangeText(box);
    box->setToolTip(range);
    box->setPlaceholderText(range);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(box->maxLength() + 2, u'0')));
    return box;
}

QString frmSettings::rangeText(const QLineEdit* box)
{
    const auto* range = qobject_cast<const QIntValidator*>(box->validator());
    return range ? QStringLiteral("%1 to %2").arg(range->bottom()).arg(range->top()) : QString();
}

void frmSettings::showHistoryNote()
{
    const auto large = [](const QLineEdit* box) { return box->text().toLongLong() > kLargeHistory; };
    m_historyNote->setVisible(large(m_readOld) || large(m_maxLines));
}

QToolButton* frmSettings::browseButton(const char* name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(QStringLiteral("Choose the file"));
    button->setAccessibleName(QStringLiteral("Browse"));
    return button;
}

void frmSettings::ReadSettings()
{
    // In the order of the settings store's reading; each field by itself.
    const auto read = [](auto&& step) { modLog::Guarded(kReadName, step); };
    const auto number = [](QLineEdit* box, qint32 value) { box->setText(QString::number(value)); };
    read([&] { m_saveCalls->setChecked(settings().SaveCallsToFile()); });
    read([&] { m_callsFile->setText(settings().FileSaveCalls()); });
    read([&] { number(m_readOld, settings().ReadOldCalls()); });
    read([&] { number(m_maxLines, settings().MaxCallLines()); });
    read([&] { m_prefix->setText(settings().FirstDigit()); });
    read([&] { m_tray->setChecked(settings().MinimizeToTray()); });
    read([&] { m_popUp->setChecked(settings().PopUpOnNewCall()); });
    read([&] { number(m_inactive, settings().InactiveTime()); });
    read([&] { m_idFile->setText(settings().IdFile()); });
    read([&] { number(m_maxDigits, settings().MaxIntDigits()); });
    read([&] { m_autoStart->setChecked(settings().AutoStart()); });
    read([&] { m_network->setChecked(settings().UseNetwork()); });
    read([&] { m_server->setChecked(settings().IsServer()); });
    read([&] { number(m_port, settings().NetworkPort()); });
    read([&] { m_serverName->setText(settings().Server()); });
    read([&] { m_sendInfo->setChecked(settings().SendTapiInfoToServer()); });

    read([&] { m_provider->setCurrentIndex(std::max(0, m_provider->findData(LineProviders::StoredName()))); });
    read([&] {
        m_accounts = SipSettings::Accounts();
        m_newPasswords = QList<QString>(m_accounts.size());
        m_accountList->clear();
        for (const SipSettings::Account& account : std::as_const(m_accounts))
            m_accountList->addItem(account.address);
        m_accountList->setCurrentRow(m_accounts.isEmpty() ? -1 : 0);
        showAccount(m_accountList->currentRow());
    });
    read([&] { m_mode->setCurrentIndex(std::max(0, m_mode->findData(SipSettings::Mode()))); });
    read([&] { m_controlAddress->setText(SipSettings::ControlAddress()); });
    read([&] { m_allowedClients->setText(settings().AllowedClients()); });
    read([&] { m_listenAddress->setText(settings().ListenAddress()); });
    read([&] { number(m_maxConnections, settings().MaxConnections()); });
    ApplyRules();
}

void frmSettings::ApplyRules()
{
    const auto enable = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* widget : widgets)
            widget->setEnabled(on);
    };
    enable({m_callsFile, m_callsBrowse}, m_saveCalls->isChecked());
    const bool network = m_network->isChecked();
    enable({m_server, m_serverName, m_port, m_sendInfo}, network);
    if (network) {
        // A network client keeps neither calls file nor phone book: both come from the server.
        const bool server = m_server->isChecked();
        enable({m_saveCalls, m_callsFile, m_idFile, m_callsBrowse, m_idBrowse}, server);
        enable({m_serverName, m_sendInfo}, !server);
    } else {
        enable({m_saveCalls, m_idFile, m_idBrowse}, true);
    }
    m_serverGroup->setEnabled(network && m_server->isChecked());
    const bool sip = m_provider->currentData().toString() == QLatin1String("sip");
    m_sipGroup->setEnabled(sip);
    m_controlAddress->setEnabled(sip && m_mode->currentData().toString() == QLatin1String("attach"));
    const bool account = m_accountList->currentRow() >= 0;
    enable({m_sipAddress, m_sipRegistrar, m_sipUser, m_sipPassword}, account);
    if (auto* remove = findChild<QPushButton*>(QStringLiteral("cmdRemoveAccount")))
        remove->setEnabled(account);
}

void frmSettings::showAccount(int row)
{
    const bool valid = row >= 0 && row < m_accounts.size();
    const SipSettings::Account account = valid ? m_accounts[row] : SipSettings::Account{};
    m_sipAddress->setText(account.address);
    m_sipRegistrar->setText(account.registrar);
    m_sipUser->setText(account.user);
    // A stored password is never shown back: the field is for a new one.
    m_sipPassword->clear();
    const bool newPassword = valid && !m_newPasswords.value(row).isEmpty();
    m_sipPasswordNote->setText(!valid                ? QString()
                               : newPassword         ? QStringLiteral("A new password is typed.")
                               : account.hasPassword ? QStringLiteral("A password is kept; type to replace it.")
                                                     : QStringLiteral("No password is kept."));
    ApplyRules();
}

void frmSettings::editAccount()
{
    const int row = m_accountList->currentRow();
    if (row < 0 || row >= m_accounts.size())
        return;
    SipSettings::Account& account = m_accounts[row];
    account.address = m_sipAddress->text().trimmed();
    account.registrar = m_sipRegistrar->text().trimmed();
    account.user = m_sipUser->text().trimmed();
    if (!m_sipPassword->text().isEmpty())
        m_newPasswords[row] = m_sipPassword->text();
    m_accountList->item(row)->setText(account.address);
}

void frmSettings::addAccount()
{
    m_accounts << SipSettings::Account{};
    m_newPasswords << QString();
    m_accountList->addItem(QString());
    m_accountList->setCurrentRow(static_cast<int>(m_accounts.size()) - 1);
    m_sipAddress->setText(QStringLiteral("sip:"));
    m_sipAddress->setFocus();
}

void frmSettings::removeAccount()
{
    const int row = m_accountList->currentRow();
    if (row < 0 || row >= m_accounts.size())
        return;
    m_accounts.removeAt(row);
    m_newPasswords.removeAt(row);
    delete m_accountList->takeItem(row);
    showAccount(m_accountList->currentRow());
}

void frmSettings::browse(QLineEdit* box, const QString& filter, const QString& title)
{
    modLog::Guarded(QStringLiteral("Settings:Search"), [&] {
        clsCommonDialog dialogs;
        clsCommonDialog::FileRequest request;
        request.Filename = box->text();
        request.Filter = filter;
        request.FilterIndex = 1;
        request.DlgTitle = title;
        request.FileMustExist = false;
        request.OverWritePrompt = false;
        request.Owner = this;
        if (dialogs.VBGetSaveFileName(request))
            box->setText(request.Filename);
    });
}

QString frmSettings::fieldText(const Field& field)
{
    const auto* box = qobject_cast<const QCheckBox*>(field.widget);
    const auto* line = qobject_cast<const QLineEdit*>(field.widget);
    return box ? TextConvert::fromBool(box->isChecked()) : field.trimmed ? line->text().trimmed() : line->text();
}

QList<frmSettings::Field> frmSettings::generalFields() const
{
    // In the order the settings are stored; disabled fields like enabled ones.
    return {
        {QStringLiteral("Save calls to file"), QStringLiteral("SaveCallsToFile"), m_saveCalls},
        {QStringLiteral("Calls file"), QStringLiteral("FileSaveCalls"), m_callsFile},
        {QStringLiteral("How many historic records to read at start-up"), QStringLiteral("ReadOldCalls"), m_readOld,
         true},
        {QStringLiteral("How many records to hold in memory"), QStringLiteral("MaxCallLines"), m_maxLines, true},
        {QStringLiteral("Prefix for external calls"), QStringLiteral("FirstDigit"), m_prefix, true},
        {QStringLiteral("Minimize to System-Tray"), QStringLiteral("MinimizeToTray"), m_tray},
        {QStringLiteral("Pop-Up on new call information"), QStringLiteral("PopUpOnNewCall"), m_popUp},
        {QStringLiteral("Minimize after seconds of inactivity"), QStringLiteral("InactiveTime"), m_inactive, true},
        {QStringLiteral("Phone book file"), QStringLiteral("IDFile"), m_idFile},
        {QStringLiteral("Max digits for internal number"), QStringLiteral("MaxIntDigits"), m_maxDigits, true},
        {QStringLiteral("Auto-Startup"), QStringLiteral("AutoStart"), m_autoStart},
        {QStringLiteral("Use network mode"), QStringLiteral("UseNetwork"), m_network},
        {QStringLiteral("This is the server"), QStringLiteral("IsServer"), m_server},
        {QStringLiteral("Port number"), QStringLiteral("NetworkPort"), m_port, true},
        {QStringLiteral("Servername / IP"), QStringLiteral("Server"), m_serverName},
        {QStringLiteral("Send TAPI information to server"), QStringLiteral("SendTapiInfoToServer"), m_sendInfo},
    };
}

QList<frmSettings::Field> frmSettings::serverFields() const
{
    return {
        {QStringLiteral("Allowed clients"), QStringLiteral("AllowedClients"), m_allowedClients, true},
        {QStringLiteral("Listen address"), QStringLiteral("ListenAddress"), m_listenAddress, true},
        {QStringLiteral("Most connections at once"), QStringLiteral("MaxConnections"), m_maxConnections, true},
    };
}

QWidget* frmSettings::checkFields()
{
    QWidget* first = nullptr;
    const auto refuse = [&](QWidget* widget, const QString& caption, const QString& text, const QString& why) {
        m_refused << (text.isEmpty() ? QStringLiteral("%1: %2.").arg(caption, why)
                                     : QStringLiteral("%1: \"%2\" is refused: %3.").arg(caption, text, why));
        if (!first)
            first = widget;
    };
    const auto checkAll = [&](const QList<Field>& fields) {
        for (const Field& field : fields) {
            const QString text = fieldText(field);
            // A number field holds only digits of the range, but may be left short of it.
            const auto* line = qobject_cast<const QLineEdit*>(field.widget);
            QString why;
            if (line && line->validator() && !line->hasAcceptableInput())
                why = QStringLiteral("it is no number from %1").arg(rangeText(line));
            else if (settings().CheckValueText(field.valueName, text, &why) != clsSettings::SetResult::Refused)
                continue;
            refuse(field.widget, field.caption, text, why);
        }
    };
    checkAll(generalFields());

    const QString provider = m_provider->currentData().toString();
    if (const QString why = LineProviders::CheckName(provider); !why.isEmpty())
        refuse(m_provider, QStringLiteral("Line provider"), provider, why);
    m_refusedAccount = -1;
    if (const SipSettings::AccountsCheck check = SipSettings::CheckAccounts(m_accounts, m_newPasswords);
        !check.why.isEmpty()) {
        // The field of the account that is refused: the checks go from the address to the password.
        QWidget* field = m_sipAddress;
        if (check.index >= 0) {
            const SipSettings::Account& account = m_accounts[check.index];
            if (!SipSettings::CheckAccount({account.address, {}, {}, {}, false}).isEmpty())
                field = m_sipAddress;
            else if (!SipSettings::CheckAccount({account.address, account.registrar, {}, {}, false}).isEmpty())
                field = m_sipRegistrar;
            else if (!SipSettings::CheckAccount(account).isEmpty())
                field = m_sipUser;
            else
                field = m_sipPassword;
            if (!first)
                m_refusedAccount = check.index;
        }
        refuse(field, QStringLiteral("SIP accounts"), QString(), check.why);
    }
    const QString mode = m_mode->currentData().toString();
    if (const QString why = SipSettings::CheckMode(mode); !why.isEmpty())
        refuse(m_mode, QStringLiteral("Softphone"), mode, why);
    const QString address = m_controlAddress->text().trimmed();
    if (address != SipSettings::ControlAddress()) {
        if (const QString why = SipSettings::CheckControlAddress(address); !why.isEmpty())
            refuse(m_controlAddress, QStringLiteral("Control address"), address, why);
    }
    checkAll(serverFields());
    return first;
}

void frmSettings::showField(QWidget* field)
{
    if (m_refusedAccount >= 0 && m_sipGroup->isAncestorOf(field))
        m_accountList->setCurrentRow(m_refusedAccount);
    if (auto* pages = findChild<QTabWidget*>(QStringLiteral("tabPages"))) {
        for (int page = 0; page < pages->count(); ++page) {
            auto* scroller = qobject_cast<QScrollArea*>(pages->widget(page));
            if (scroller && scroller->widget()->isAncestorOf(field)) {
                pages->setCurrentIndex(page);
                scroller->ensureWidgetVisible(field);
            }
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
}

void frmSettings::storeField(const QString& caption, const QString& text, const std::function<void()>& step)
{
    try {
        step();
    } catch (const MorvekError& error) {
        if (error.number() != MorvekError::InvalidArgument)
            modLog::ReportError(kSaveName);
        else
            m_refused << QStringLiteral("%1: %2 was not stored: %3.")
                             .arg(caption,
                                  text.isEmpty() ? QStringLiteral("the change")
                                                 : QLatin1Char('"') + text + QLatin1Char('"'),
                                  error.description());
    } catch (...) {
        modLog::ReportError(kSaveName);
    }
}

void frmSettings::storeFields(const QList<Field>& fields)
{
    for (const Field& field : fields) {
        const QString text = fieldText(field);
        storeField(field.caption, text, [&] {
            // Through the setting's own setter, which converts the text and applies its rules.
            QString why;
            if (settings().SetValueText(field.valueName, text, &why) == clsSettings::SetResult::Refused)
                throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"), why);
        });
    }
}

void frmSettings::SaveSettings()
{
    m_refused.clear();
    // Every value is checked before any is stored: a refused one stores nothing and keeps the
    // window open on it, with everything typed, to be corrected.
    if (QWidget* refused = checkFields()) {
        modLog::LogMsgBox(kRefusedText + m_refused.join(u'\n'), vbExclamation, kTitle);
        showField(refused);
        return;
    }

    // In the order the settings are stored; each by itself.
    storeFields(generalFields());
    const QString provider = m_provider->currentData().toString();
    storeField(QStringLiteral("Line provider"), provider, [&] { LineProviders::SetStoredName(provider); });
    storeField(QStringLiteral("SIP accounts"), QString(),
               [&] { SipSettings::SetAccounts(m_accounts, m_newPasswords); });
    const QString mode = m_mode->currentData().toString();
    storeField(QStringLiteral("Softphone"), mode, [&] { SipSettings::SetMode(mode); });
    // Only an attached softphone has a control address to check.
    if (m_controlAddress->text().trimmed() != SipSettings::ControlAddress()) {
        const QString address = m_controlAddress->text().trimmed();
        storeField(QStringLiteral("Control address"), address, [&] { SipSettings::SetControlAddress(address); });
    }
    storeFields(serverFields());

    // Checked and still not taken (the store failed meanwhile): said before the monitor starts afresh.
    if (!m_refused.isEmpty())
        modLog::LogMsgBox(QStringLiteral("These settings were not changed:\n\n") + m_refused.join(u'\n'), vbExclamation,
                          kTitle);
    modLog::Guarded(kSaveName, [] { modMain::RestartProgram(); });
    Unload();
}
