// Reading a form's stored description: what it sets, and each way it can be malformed.
#include <gtest/gtest.h>

#include <string>

#include "TestApplication.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"

using namespace vcl;

namespace {

// A form with just the members that the descriptions below name. ClassName must match the class
// after the colon in the description's first line, or the reader refuses the text, as it does for
// TOther.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  // Null until the reader has created the component of this name.
  TImage* Image1 = nullptr;
  int Created = 0;
  void Create(TObject*) { ++Created; }
  // Its parameters fit OnMouseDown but not OnCreate, which one of the malformed descriptions
  // relies on.
  void Down(TObject*, TMouseButton, TShiftState, int, int) {}
  std::string_view ClassName() const override { return "TTestForm"; }
  // The names by which a description can reach this form's members. The handlers are bound to this
  // object, and a handler name absent from the list, such as Missing, is refused.
  TPublished Published() override {
    return {.Fields = {Field("Image1", Image1)},
            .Methods = {Method("Create", this, &TTestForm::Create),
                        Method("Down", this, &TTestForm::Down)}};
  }
};

TEST(FormReader, SetsPropertiesCreatesComponentsAndBindsHandlersByName) {
  TestApplication t;
  auto* form = t.App.Create<TTestForm>();
  ReadForm(*form, R"(object Main: TTestForm
  Left = -12
  Caption = 'it''s here'
  Color = clWhite
  Font.Style = [fsBold, fsItalic]
  OnCreate = Create
  OnMouseDown = Down
  object Image1: TImage
    Width = 7
    Picture.Data = resource 'IMAGE1_PICTURE'
  end
end
)");
  EXPECT_EQ(form->Name(), "Main");
  EXPECT_EQ(form->Left(), -12);
  // Two quotes in a row inside a string stand for one.
  EXPECT_EQ(form->Caption(), "it's here");
  EXPECT_EQ(form->Color(), clWhite);
  EXPECT_EQ(form->Font().Style, (std::vector<std::string>{"fsBold", "fsItalic"}));
  // Stops the test here if there is no component, as the next lines go through the pointer.
  ASSERT_NE(form->Image1, nullptr);
  EXPECT_EQ(form->Image1->Width(), 7);
  EXPECT_EQ(form->Image1->Picture().Bitmap().Height(), 280);
  ASSERT_TRUE(form->OnCreate);
  // The count goes from 0 to 1 by this call alone, so the reader binds the handler without running
  // it, and binds it to this very form.
  form->OnCreate(form);
  EXPECT_EQ(form->Created, 1);
  // Down leaves no trace, so only the binding is checked.
  EXPECT_TRUE(form->OnMouseDown);
}

TEST(FormReader, RefusesMalformedDescriptionsSayingWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"",                                                                                                  "expected \"object Name: TClass\""},
      {"object Main: TOther\nend\n",                                                                        "of TOther, not of TTestForm"},
      {"object Main: TTestForm\n  Left = 1\n",                                                              "ends before \"end\""},
      {"object Main: TTestForm\nend\nend\n",                                                                "text after the form's end"},
      {"object Main: TTestForm\n  Left 1\nend\n",                                                           "line 2: expected \"Property = value\""},
      {"object Main: TTestForm\n  Bogus = 1\nend\n",                                                        "the property Bogus is unknown"},
      {"object Main: TTestForm\n  Left = 'one'\nend\n",                                                     "Left needs a 32-bit integer"},
      {"object Main: TTestForm\n  Left = 99999999999\nend\n",                                               "Left needs a 32-bit integer"},
      {"object Main: TTestForm\n  Left = 1x\nend\n",                                                        "\"1x\" is not a value"},
      {"object Main: TTestForm\n  Caption = 'open\nend\n",                                                  "a string is not closed"},
      {"object Main: TTestForm\n  Color = clPurple\nend\n",                                                 "the colour clPurple is unknown"},
      {"object Main: TTestForm\n  OnCreate = Missing\nend\n",                                               "the form has no handler Missing"},
      {"object Main: TTestForm\n  OnCreate = Down\nend\n",                                                  "Down does not fit OnCreate"},
      {"object Main: TTestForm\n  OnKeyPress = Create\nend\n",                                              "the event OnKeyPress is unknown"},
      {"object Main: TTestForm\n  object B: TButton\n  end\nend\n",                                         "the class TButton is unknown"},
      {"object Main: TTestForm\n  object Image1: TImage\n    Picture.Data = resource 'NOPE'\n  end\nend\n", "line 3: the program holds no resource \"NOPE\""},
      {"object Main: TTestForm\n  object Image1: TImage\n    Visible = Maybe\n  end\nend\n",                "Visible needs True or False"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each description gets its own application and form, so nothing set before a refusal carries
    // over to the next case.
    TestApplication t;
    auto* form = t.App.Create<TTestForm>();
    try {
      ReadForm(*form, c.text);
      // Reached only if ReadForm returns, since a refusal jumps to the handler below.
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The descriptions span several lines, so a message that quoted the rest of the text would
      // fail here.
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

}  // namespace
