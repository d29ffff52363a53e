#pragma once
// A failure of start-up, with its cause and the path concerned; the launcher reports it.

#include <QString>
#include <stdexcept>

class StartupError : public std::runtime_error {
  public:
    explicit StartupError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};
