#include "data_source.h"

TDataSource::TDataSource(TADOTable& table, QObject* parent) : QObject(parent), table_(table) {
    subscription_ = table_.Subscribe([this](TDataEvent event) {
        switch (event) {
            case TDataEvent::DataSetChange:
                emit DataChanged();
                break;
            case TDataEvent::UpdateRecord:
                emit UpdateRecord();
                break;
            case TDataEvent::StateChange:
                emit StateChanged();
                break;
        }
    });
}

TDataSource::~TDataSource() {
    table_.Unsubscribe(subscription_);
}

void TDataSource::Edit() {
    if (autoEdit_ && table_.State() == TDataSetState::Browse) {
        table_.Edit();
    }
}
