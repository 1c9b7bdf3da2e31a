package com.tavex.android.jnx;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

/** A folder of a test's own, which closing removes with all that it holds. */
public final class TempFolder implements AutoCloseable {
  private final Path path;

  public TempFolder() {
    try {
      path = Files.createTempDirectory("docsight-");
    } catch (IOException failure) {
      throw new UncheckedIOException(failure);
    }
  }

  public Path path() {
    return path;
  }

  public Path resolve(String name) {
    return path.resolve(name);
  }

  @Override
  public void close() throws IOException {
    // The deepest paths first, so that each folder is empty when its turn comes.
    try (Stream<Path> paths = Files.walk(path)) {
      for (Path inner : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) {
        Files.delete(inner);
      }
    }
  }
}
