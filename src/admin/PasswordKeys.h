#pragma once
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

// The password fields of the operator dialogs.
namespace PasswordKeys {

// The message of a refused key and of a password that is not one: passwords are digits, at most 7.
inline const QString kFormat = QStringLiteral("密码为数字且最大长度为7位");
inline constexpr int kMaxLength = 7;

// A field of at most 7 characters that shows each as "*" (in blue when asked).
QLineEdit* makeField(QWidget* parent, const char* name, bool blue);

// Digits, Backspace and Escape pass; any other character is swallowed with the format message. Enter
// runs `onEnter` and goes no further.
void installDigitsOnly(QLineEdit* field, std::function<void()> onEnter);

// 1 to 7 digits: what the login accepts as a password.
bool isPassword(const QString& text);

}
