#pragma once

#include <QObject>

#include "ado_table.h"

// Links data-aware controls to one table, relaying what the table tells them. With automatic
// edit, a control's change puts the table into edit state.
class TDataSource : public QObject {
    Q_OBJECT

  public:
    explicit TDataSource(TADOTable& table, QObject* parent = nullptr);
    ~TDataSource() override;

    TADOTable& DataSet() const { return table_; }
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool on) { autoEdit_ = on; }
    // Called by a control that is about to change its field; throws what the table throws.
    void Edit();

  signals:
    void DataChanged();
    void UpdateRecord();
    void StateChanged();

  private:
    TADOTable& table_;
    int subscription_;
    bool autoEdit_ = true;
};
