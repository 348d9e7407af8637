// The real sandbox as a child process of a Qt test, on a free loopback port, serving the
// demo accounts; it is stopped when the object goes.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <smsdesk/ServiceSettings.h>

// A sandbox with these further options (its clock at this machine's pace, unless told), serving
// the demo accounts or the accounts file given.
class Sandbox {
 public:
  explicit Sandbox(const QStringList& options, const QString& accounts = QStringLiteral(SANDBOX_DEMO_ACCOUNTS)) {
    process_.start(QStringLiteral(SANDBOX_EXECUTABLE),
                   QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                               QStringLiteral("--accounts"), accounts} +
                       options);
  }
  ~Sandbox() {
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill();
  }
  [[nodiscard]] bool Started() {
    if (!process_.waitForStarted(10000)) return false;
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[0-9]+/SendService\\.svc)"));
    QByteArray output;
    if (!QTest::qWaitFor([&] { return (output += process_.readAllStandardOutput(), listening.match(output).hasMatch()); },
                         10000)) {
      return false;
    }
    url_ = listening.match(output).captured(1);
    return true;
  }
  sms::ServiceSettings Settings() const {
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = url_.toStdString();
    return settings;
  }

 private:
  QProcess process_;
  QString url_;
};
