#pragma once
// A typed number, as the checks read it: a text that is not a whole number
// is the conversion error that the window's error display shows.

#include <QString>

#include <stdexcept>

// A text that does not convert to a whole number.
class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(const QString& text);
    QString message() const { return message_; }

  private:
    QString message_;
};

// Decimal text to a signed 32-bit number: optional leading blanks, an optional
// sign, then digits only. Anything else throws EConvertError.
int StrToInt(const QString& text);
