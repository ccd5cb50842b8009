// The root classes: objects, components that own components, exceptions, the shift state and
// the notify event.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// Every error the class library raises; its what() is the one line shown to the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every report of the class library and its backend is the one line "program: message" where the
// platform shows errors (stderr), written in a single call so that it stays whole; safe in a
// signal or I/O error handler, as it allocates nothing.
void ReportError(std::string_view message) noexcept;
// Reports the message and ends the program with exit code 1.
[[noreturn]] void Fatal(std::string_view message);

// A stored form description or resource that cannot be read.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

struct TPropertyValue;

// A component owns the components created with it as owner and destroys them with itself,
// the newest first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const std::string& Name() const { return FName; }
  void SetName(std::string_view name) { FName = name; }
  TComponent* Owner() const { return FOwner; }
  std::size_t ComponentCount() const { return FComponents.size(); }
  TComponent* Components(std::size_t index) const { return FComponents.at(index).get(); }

  // Creates a component of class T owned by this one.
  template <class T, class... Args>
  T* Create(Args&&... args) {
    auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* raw = child.get();
    FComponents.push_back(std::move(child));
    return raw;
  }

  // Sets a property read from a stored description. Each class looks the name up in its own
  // table and hands unknown names to its base; here, at the root, they are refused with
  // EReadError.
  virtual void SetProperty(std::string_view name, const TPropertyValue& value);

 protected:
  // Destroys the owned components now, for owners whose own members they still use.
  void DestroyComponents();

 private:
  std::string FName;
  TComponent* FOwner;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};

// The modifier keys and buttons held, and ssDouble on the second press of a double click.
enum TShiftStateFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TShiftState = unsigned;

using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace vcl
