// Failure kinds of the calculation.
//
// Every failure that ends a calculation is one of these, carrying the
// message text that the error box shows (with a full stop added, see
// ErrorBoxText).  Callers catch Exception (every failure) or EConvertError
// (a text that is not a number):
//   Exception
//   ├─ EConvertError   a text that is not a number
//   ├─ EZeroDivide     non-zero divided by zero
//   ├─ EInvalidOp      0/0, comparison with a NaN, bad truncation
//   └─ EOverflow       result beyond the double (or extended) range
// The file and printer faults belong to the layer that raises them
// (platform/).
#pragma once

#include <exception>
#include <string>

namespace tavik {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EZeroDivide : public Exception {
public:
    EZeroDivide() : Exception("Floating point division by zero") {}
};

class EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
};

class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

// The text an error box shows for a message: the message itself, with "."
// added when it is not empty and its last character's code is above that
// of "." (so "...value" gains a full stop, "...)." and "...." do not).
// Characters are compared as unsigned bytes.
std::string ErrorBoxText(const std::string& message);

}  // namespace tavik
