#include "edit/session.h"

#include <string>
#include <utility>

#include "io/project.h"
#include "platform/translation.h"

namespace tavlenor {

EditSession::EditSession(const DocumentPorts& ports, size_t history_bytes)
    : ports_(ports), history_(history_bytes) {}

Result EditSession::open(const Load& load) {
  auto opened = std::make_unique<VoiceDocument>(ports_);
  Result loaded = load(*opened);
  if (!loaded) return loaded;
  close();
  document_ = std::move(opened);
  saved_ = document_->content;
  ++revision_;
  return loaded;
}

void EditSession::close() {
  ++revision_;
  document_.reset();
  history_.clear();
  saved_ = Content{};
  step_before_.reset();
}

Applied EditSession::apply(const Operation& operation, Target& target) {
  if (!document_ || !need_met(operation, target)) return {Result::failed(), false};
  Content& content = document_->content;
  ++revision_;
  if (step_open()) {
    Result result = operation.run(*document_, target);
    return {std::move(result), content != *step_before_};
  }
  Content before = content;
  Result result = operation.run(*document_, target);
  const bool changed = content != before;
  if (changed) history_.record(std::move(before), platform::translate("operation", operation.name));
  return {std::move(result), changed};
}

void EditSession::begin_step() {
  if (document_ && !step_open()) step_before_ = document_->content;
}

bool EditSession::end_step(const Operation& operation) {
  if (!step_open()) return false;
  Content before = std::move(*step_before_);
  step_before_.reset();
  const bool changed = document_ && document_->content != before;
  if (changed) history_.record(std::move(before), platform::translate("operation", operation.name));
  return changed;
}

void EditSession::cancel_step() {
  if (!step_open()) return;
  if (document_) document_->content = std::move(*step_before_);
  step_before_.reset();
  ++revision_;
}

bool EditSession::undo() {
  if (!document_ || step_open() || !history_.undo(document_->content)) return false;
  ++revision_;
  return true;
}

bool EditSession::redo() {
  if (!document_ || step_open() || !history_.redo(document_->content)) return false;
  ++revision_;
  return true;
}

bool EditSession::modified() const { return document_ && document_->content != saved_; }

Result EditSession::save(const char* path) {
  if (!document_) return Result::failed();
  Result saved = save_project(*document_, path);
  if (saved) saved_ = document_->content;
  return saved;
}

void EditSession::mark_unsaved() { saved_ = Content{}; }

}  // namespace tavlenor
