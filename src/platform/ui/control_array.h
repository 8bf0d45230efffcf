#pragma once
// Controls are found by their original names. A member of a control array is
// named "name(index)", for example "txtfields(3)", and carries the column it
// is bound to as its dynamic property "DataField" and its tag as "Tag".
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace ui {

struct ArrayName {
  QString name;
  int index;
};

// "name(index)".
QString ArrayMemberName(const QString& name, int index);
// The name and index of "name(index)"; nullopt for a name of any other form.
std::optional<ArrayName> ParseArrayName(const QString& object_name);
// The control's index in its array, -1 when it is no array member.
int ArrayIndex(const QObject* control);

// Names the control as member `index` of the array `name`.
void SetArrayMember(QObject* control, const QString& name, int index);

// The control of that name anywhere inside the form (the form itself
// included), nullptr when there is none.
QWidget* FindControl(const QWidget* form, const QString& name);
QWidget* FindArrayMember(const QWidget* form, const QString& name, int index);
// Every member of the array `name` inside the form, by ascending index.
std::vector<QWidget*> ArrayMembers(const QWidget* form, const QString& name);

// The bound column ("DataField") and the tag ("Tag") of a control; "" when unset.
std::string DataField(const QObject* control);
void SetDataField(QObject* control, const std::string& data_field);
std::string Tag(const QObject* control);
void SetTag(QObject* control, const std::string& tag);

// The member of the array `name` bound to `data_field` (compared trimmed and
// without regard to case), nullptr when none is.
QWidget* FindByDataField(const QWidget* form, const QString& name, const std::string& data_field);

}  // namespace ui
