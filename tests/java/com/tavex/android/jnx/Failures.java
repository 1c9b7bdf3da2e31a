package com.tavex.android.jnx;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import org.junit.function.ThrowingRunnable;

/** Assertions on the exceptions that natives raise. */
public final class Failures {
  private Failures() {}

  /** Asserts a plain RuntimeException whose message starts with {@code text}. */
  public static void assertRaises(String text, ThrowingRunnable call) {
    RuntimeException failure = assertThrows(RuntimeException.class, call);
    assertEquals(RuntimeException.class, failure.getClass());
    assertTrue(failure.getMessage(), failure.getMessage().startsWith(text));
  }
}
