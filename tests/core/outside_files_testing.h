#pragma once
// Scaffolding for tests of readers that meet FIFOs: a read that blocks must fail the test, not
// hang it.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

namespace orva::outsidetest {

// Runs `read` and fails the test unless it returns within seconds. A read that blocks on the FIFO
// is set free by opening the FIFO's other end, so that the test ends either way.
template <typename Read>
void ReturnsPromptly(const std::filesystem::path& fifo, Read read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
    ADD_FAILURE() << "reading " << fifo << " blocks";
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
}

}  // namespace orva::outsidetest
