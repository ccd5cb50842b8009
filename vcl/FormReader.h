// Builds a form from its stored description.
//
// The description is text, one item a line:
//
//   object Form1: TForm1        the form, named and of its class
//     Caption = 'Form1'         a property: integer, 'string', name, [set] or resource 'NAME'
//     OnCreate = FormCreate     an event, bound to the published handler of that name
//     object Image1: TImage     a component owned by the form, stored in the field of its name
//       ...
//     end
//   end
#pragma once

#include <string_view>

namespace vcl {

class TForm;

// Throws EReadError naming the line and what is wrong with it.
void ReadForm(TForm& form, std::string_view description);

}  // namespace vcl
