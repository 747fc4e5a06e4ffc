#pragma once

#include <QLineEdit>
#include <QString>

class TDataSource;

// A read-only edit that shows one column of its data source's current record as text.
class TDBEdit : public QLineEdit {
    Q_OBJECT

  public:
    TDBEdit(TDataSource& source, QString fieldName, QWidget* parent = nullptr);

    const QString& DataField() const { return fieldName_; }

  private:
    void Refresh();

    TDataSource& source_;
    QString fieldName_;
};
