#pragma once

#include "MorvekError.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>

class AutomationService;

// A TapiMonitor object on the bus (interfaces _TapiMonitor and _iTapiMonitor).
class AutomationMonitor : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationMonitor)
    Q_PROPERTY(bool CallTableVisible READ CallTableVisible WRITE SetCallTableVisible)

public:
    AutomationMonitor(AutomationService& service, QObject* parent);
    bool CallTableVisible() const;
    void SetCallTableVisible(bool value);

public Q_SLOTS:
    void Free();
    QString AttachCallBack(const QDBusObjectPath& cCallBack);
    void FreeCallBack(const QString& pStrCallBackID);
    void MakeCall(const QString& pStrPhoneNo);
    // Answers or ends the call of that ID (a record's ID) where its line can control calls (a
    // softphone); an error reply names why not.
    void Answer(const QString& pStrCallID);
    void HangUp(const QString& pStrCallID);
    void RaiseTestEvent();

Q_SIGNALS:
    void CallArrive(const QString& pStrPhoneNo, const QString& pStrName);
    void TapiMsg(const QDBusObjectPath& pTapiMessage);

protected:
    // Runs a bus call's work; a failure goes back to the caller as an error reply, never further.
    template <typename Work> auto answer(Work&& work) -> decltype(work())
    {
        try {
            return work();
        } catch (...) {
            if (calledFromDBus())
                sendErrorReply(QDBusError::Failed, CurrentError().description);
            return decltype(work())();
        }
    }

private:
    void controlCall(const QString& id, bool answerIt);
    void controlCallNow(const QString& id, bool answer);
    AutomationService& m_service;
};
