#include "webshellplugin/bridge/plugin_protocol.h"

#include <algorithm>
#include <condition_variable>

namespace webshell::bridge {

// What a delegate shares with the references to it: whether it still answers, and how many
// answers are passing through it. References and answers under way keep it after the delegate.
class DelegateLife {
 public:
  explicit DelegateLife(tvxPluginProtocol& delegate) : delegate_(delegate) {}

  tvxPluginProtocol* delegate() const {
    std::lock_guard lock(mutex_);
    return ended_ ? nullptr : &delegate_;
  }
  // Counts an answer in and gives the delegate to answer through; none once it has begun to go.
  tvxPluginProtocol* enter() {
    std::lock_guard lock(mutex_);
    if (ended_) return nullptr;
    ++underWay_;
    return &delegate_;
  }
  void leave() {
    {
      std::lock_guard lock(mutex_);
      --underWay_;
    }
    left_.notify_all();
  }
  // Lets no answer in from now on and waits until only the calling thread's own are under way.
  void end(std::size_t callersOwn) {
    std::unique_lock lock(mutex_);
    ended_ = true;
    left_.wait(lock, [&] { return underWay_ == callersOwn; });
  }

 private:
  tvxPluginProtocol& delegate_;
  mutable std::mutex mutex_;
  std::condition_variable left_;
  std::size_t underWay_ = 0;
  bool ended_ = false;
};

namespace {

// The delegates that answers on this thread are passing through, innermost last.
thread_local std::vector<const DelegateLife*> answeringThrough;

// One answer through a delegate, counted as under way while it lives.
class AnswerUnderWay {
 public:
  explicit AnswerUnderWay(std::shared_ptr<DelegateLife> life) : life_(std::move(life)) {
    if (!life_) return;
    answeringThrough.push_back(life_.get());
    delegate_ = life_->enter();
    if (!delegate_) answeringThrough.pop_back();
  }
  ~AnswerUnderWay() {
    if (!delegate_) return;
    answeringThrough.pop_back();
    life_->leave();
  }
  AnswerUnderWay(const AnswerUnderWay&) = delete;
  AnswerUnderWay& operator=(const AnswerUnderWay&) = delete;

  tvxPluginProtocol* delegate() const { return delegate_; }

 private:
  const std::shared_ptr<DelegateLife> life_;
  tvxPluginProtocol* delegate_ = nullptr;
};

}  // namespace

tvxPluginProtocol::tvxPluginProtocol() : life_(std::make_shared<DelegateLife>(*this)) {}

tvxPluginProtocol::~tvxPluginProtocol() { endAnswers(); }

void tvxPluginProtocol::endAnswers() {
  life_->end(static_cast<std::size_t>(std::ranges::count(answeringThrough, life_.get())));
}

void DelegateRef::set(tvxPluginProtocol* delegate) {
  std::shared_ptr<DelegateLife> life = delegate ? delegate->life_ : nullptr;
  std::lock_guard lock(mutex_);
  life_.swap(life);
}

std::shared_ptr<DelegateLife> DelegateRef::life() const {
  std::lock_guard lock(mutex_);
  return life_;
}

tvxPluginProtocol* DelegateRef::get() const {
  const std::shared_ptr<DelegateLife> life = this->life();
  return life ? life->delegate() : nullptr;
}

void DelegateRef::success(host::Value value, const CallbackId& callbackId) const {
  const AnswerUnderWay answer(life());
  if (tvxPluginProtocol* delegate = answer.delegate())
    delegate->sendSuccessCallBack(std::move(value), callbackId);
}

void DelegateRef::failure(host::Value value, const CallbackId& callbackId) const {
  const AnswerUnderWay answer(life());
  if (tvxPluginProtocol* delegate = answer.delegate())
    delegate->sendFailureCallBack(std::move(value), callbackId);
}

}  // namespace webshell::bridge
