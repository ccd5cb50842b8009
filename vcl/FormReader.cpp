/*
 * Turns the text of a form description into a configured form in one forward pass, without
 * building a tree first. A line cursor feeds a recursive body reader, which sets properties as it
 * meets them, creates owned images and binds events to the form's published handlers. The form's
 * body and an image's body share that cursor, so each must consume its lines up to its own "end".
 * Names are views into the description, which must stay alive throughout the read. Errors found in
 * the text are thrown with the number of the line last read.
 */
#include "FormReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "Properties.h"

namespace vcl {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Dots are allowed because property names such as Font.Color contain them. A leading digit is
// refused, which lets ParseValue tell the name DEFAULT_CHARSET from the number 12.
bool IsName(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  }
  return true;
}

// 'text' with '' for a quote inside it.
bool ParseString(std::string_view s, std::string& out) {
  if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '\'') {
      // The quote's partner must lie before the closing quote. '''' passes and yields one quote,
      // while ''' fails, as its middle quote could only pair with the closing one.
      if (i + 2 >= s.size() || s[i + 1] != '\'') return false;
      ++i;
    }
    out += s[i];
  }
  return true;
}

class TReader {
 public:
  TReader(TForm& form, std::string_view text) : FForm(form), FText(text) {}

  void Read() {
    std::string_view name, className;
    if (!NextLine() || !ParseObject(name, className)) Fail("expected \"object Name: TClass\"");
    // Checked before anything on the form is changed, so a description of another class leaves it
    // untouched.
    if (className != FForm.ClassName()) {
      Fail("the description is of " + std::string(className) + ", not of " +
           std::string(FForm.ClassName()));
    }
    FForm.SetName(name);
    FPublished = FForm.Published();
    ReadBody(FForm, /*isForm=*/true);
    if (NextLine()) Fail("text after the form's end");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError("the description of " + std::string(FForm.ClassName()) + ", line " +
                     std::to_string(FLineNumber) + ": " + what);
  }

  // The next line that is not blank, in FLine.
  bool NextLine() {
    while (FPos < FText.size()) {
      // A last line without a newline ends at the text's size. FPos then moves past the end, which
      // stops the next call.
      const std::size_t end = std::min(FText.find('\n', FPos), FText.size());
      FLine = Trim(FText.substr(FPos, end - FPos));
      FPos = end + 1;
      // Blank lines count too, so the number in an error matches the line in the text.
      ++FLineNumber;
      if (!FLine.empty()) return true;
    }
    return false;
  }

  bool ParseObject(std::string_view& name, std::string_view& className) const {
    if (!FLine.starts_with("object ")) return false;
    const std::string_view rest = FLine.substr(7);
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    name = Trim(rest.substr(0, colon));
    className = Trim(rest.substr(colon + 1));
    return IsName(name) && IsName(className);
  }

  // Reads up to and including the matching "end". Only the form's body may hold objects, so the
  // recursion through ReadChild goes one level deep.
  void ReadBody(TComponent& component, bool isForm) {
    while (NextLine()) {
      if (FLine == "end") return;
      std::string_view name, className;
      if (ParseObject(name, className)) {
        if (!isForm) Fail("only the form may own components");
        ReadChild(name, className);
        continue;
      }
      // The first equals sign splits the line, so a value may hold others: Caption = 'a=b' gives
      // a=b.
      const std::size_t eq = FLine.find('=');
      if (eq == std::string_view::npos) Fail("expected \"Property = value\"");
      const std::string_view property = Trim(FLine.substr(0, eq));
      const TPropertyValue value = ParseValue(Trim(FLine.substr(eq + 1)));
      if (!IsName(property)) Fail("\"" + std::string(property) + "\" is not a property name");
      // On the form, this prefix sends the line to BindEvent and never to SetProperty, so a form
      // property whose name starts with "On" could not be set from a description.
      if (isForm && property.starts_with("On")) {
        BindEvent(property, value);
        continue;
      }
      try {
        component.SetProperty(property, value);
      } catch (const Exception& e) {
        // Setters do not know the line they are called for; rethrowing here adds it and turns the
        // error into an EReadError.
        Fail(e.what());
      }
    }
    Fail("the description ends before \"end\"");
  }

  void ReadChild(std::string_view name, std::string_view className) {
    if (className != "TImage") Fail("the class " + std::string(className) + " is unknown");
    // The form owns the image from here on, and a published field only receives a plain pointer to
    // it. An image that matches no field is still created and kept.
    auto* image = FForm.Create<TImage>();
    image->SetName(name);
    for (const TPublishedField& field : FPublished.Fields) {
      if (field.Name == name && !field.Assign(image)) {
        Fail("the field " + std::string(name) + " is not of class " + std::string(className));
      }
    }
    ReadBody(*image, /*isForm=*/false);
  }

  TPropertyValue ParseValue(std::string_view text) const {
    TPropertyValue value;
    using K = TPropertyValue::TKind;
    if (text.starts_with("resource ")) {
      value.Kind = K::Resource;
      if (!ParseString(Trim(text.substr(9)), value.Text)) Fail("expected resource 'NAME'");
    } else if (text.starts_with('\'')) {
      value.Kind = K::String;
      if (!ParseString(text, value.Text)) Fail("a string is not closed");
    } else if (text.starts_with('[')) {
      value.Kind = K::Set;
      if (!text.ends_with(']')) Fail("a set is not closed");
      std::string_view items = text.substr(1, text.size() - 2);
      while (!Trim(items).empty()) {
        // For "[a, b]" the first pass takes a and leaves " b", and the second finds no comma,
        // takes b and leaves nothing. An empty item before a comma fails IsName, while a comma
        // just before the bracket is accepted.
        const std::size_t comma = std::min(items.find(','), items.size());
        const std::string_view item = Trim(items.substr(0, comma));
        if (!IsName(item)) Fail("a set holds \"" + std::string(item) + "\"");
        value.Items.emplace_back(item);
        items = comma < items.size() ? items.substr(comma + 1) : std::string_view{};
      }
    } else if (IsName(text)) {
      value.Kind = K::Identifier;
      value.Text = text;
    } else {
      value.Kind = K::Integer;
      const char* end = text.data() + text.size();
      const auto [ptr, ec] = std::from_chars(text.data(), end, value.Integer);
      // The whole text must be consumed: "12px" stops at p and is refused, as is a number too
      // large for the integer.
      if (ec != std::errc() || ptr != end || text.empty()) {
        Fail("\"" + std::string(text) + "\" is not a value");
      }
    }
    return value;
  }

  // The form's events and the kind of handler each takes: exactly one member is set.
  struct TEventSlot {
    std::string_view Name;
    TNotifyEvent TForm::*Notify;
    TMouseEvent TForm::*Mouse;
    TMouseMoveEvent TForm::*MouseMove;
  };
  static constexpr TEventSlot kEvents[] = {
      {"OnCreate", &TForm::OnCreate, nullptr, nullptr},
      {"OnPaint", &TForm::OnPaint, nullptr, nullptr},
      {"OnMouseDown", nullptr, &TForm::OnMouseDown, nullptr},
      {"OnMouseUp", nullptr, &TForm::OnMouseUp, nullptr},
      {"OnMouseMove", nullptr, nullptr, &TForm::OnMouseMove},
  };

  void BindEvent(std::string_view event, const TPropertyValue& value) {
    if (value.Kind != TPropertyValue::TKind::Identifier) {
      Fail("the event " + std::string(event) + " needs a handler's name");
    }
    const std::string& handler = value.Text;
    const TPublishedMethod* method = nullptr;
    // If several published methods share the name, the last one listed is taken.
    for (const TPublishedMethod& m : FPublished.Methods) {
      if (m.Name == handler) method = &m;
    }
    if (!method) Fail("the form has no handler " + handler);
    const auto slot = std::find_if(std::begin(kEvents), std::end(kEvents),
                                   [&](const TEventSlot& e) { return e.Name == event; });
    if (slot == std::end(kEvents)) Fail("the event " + std::string(event) + " is unknown");
    // Only the slot's own kind is set, so exactly one of these binds.
    const auto bind = [&](auto TForm::*field, const auto& function) {
      if (!field) return;
      if (!function) Fail("the handler " + handler + " does not fit " + std::string(event));
      FForm.*field = function;
    };
    bind(slot->Notify, method->Notify);
    bind(slot->Mouse, method->Mouse);
    bind(slot->MouseMove, method->MouseMove);
  }

  TForm& FForm;
  std::string_view FText;
  std::size_t FPos = 0;
  int FLineNumber = 0;
  std::string_view FLine;
  TPublished FPublished;
};

}  // namespace

// Changes are applied as lines are read and are not rolled back. After an EReadError the form
// keeps the properties, images and events handled before the failing line.
void ReadForm(TForm& form, std::string_view description) {
  TReader(form, description).Read();
}

}  // namespace vcl
