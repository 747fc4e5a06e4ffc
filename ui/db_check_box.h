#pragma once

#include <QCheckBox>
#include <QString>
#include <optional>

class TApplication;
class TDataSource;

// A check box bound to one Boolean column of its data source's current record. Ticking or
// clearing it puts the table into edit state (automatic edit); the new value is held and
// written into the field when the box loses the focus or when the table is about to post,
// whichever comes first. It shows the field's value whenever the table's record or state
// changes.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT

  public:
    TDBCheckBox(TDataSource& source, QString fieldName, TApplication& application,
                QWidget* parent = nullptr);

    const QString& DataField() const { return fieldName_; }
    // A change made in the box and not yet written into the field.
    bool Modified() const { return pending_.has_value(); }

    static constexpr const char* kValueChecked = "True";
    static constexpr const char* kValueUnchecked = "False";

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Toggled(bool checked);
    void UpdateRecord();
    void Refresh();

    TDataSource& source_;
    QString fieldName_;
    TApplication& application_;
    std::optional<bool> pending_;
};
