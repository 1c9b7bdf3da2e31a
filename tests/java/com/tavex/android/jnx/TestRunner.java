package com.tavex.android.jnx;

import java.io.PrintStream;
import org.junit.Ignore;
import org.junit.internal.TextListener;
import org.junit.runner.Description;
import org.junit.runner.JUnitCore;
import org.junit.runner.Result;
import org.junit.runner.notification.Failure;
import org.junit.runner.notification.RunListener;

/**
 * Runs test classes as JUnit's own runner does, and names each test that an assumption or an
 * annotation skipped, with the reason, in the form in which ./dev test lists the parts that a test
 * left out: JUnit's runner counts them among the tests that passed.
 */
public final class TestRunner {
  private TestRunner() {}

  public static void main(String[] classNames) throws ClassNotFoundException {
    JUnitCore core = new JUnitCore();
    core.addListener(new TextListener(System.out));
    core.addListener(skipsTo(System.out));
    Class<?>[] classes = new Class<?>[ classNames.length ];
    for (int i = 0; i < classNames.length; ++i) {
      classes[i] = Class.forName(classNames[i]);
    }
    Result result = core.run(classes);
    System.exit(result.wasSuccessful() ? 0 : 1);
  }

  /**
   * Names on {@code out} each test skipped, or each class where all of its tests were: by an
   * assumption that failed in the test or before the class, or by {@code @Ignore}; the reason is
   * the assumption's message or the annotation's value.
   */
  static RunListener skipsTo(PrintStream out) {
    return new RunListener() {
      @Override
      public void testAssumptionFailure(Failure failure) {
        skipped(out, failure.getDescription(), failure.getMessage());
      }

      @Override
      public void testIgnored(Description description) {
        Ignore ignore = description.getAnnotation(Ignore.class);
        skipped(out, description, ignore == null ? null : ignore.value());
      }
    };
  }

  // On a line of its own, after the dot that JUnit's listener prints for each test.
  private static void skipped(PrintStream out, Description test, String reason) {
    String name = test.getMethodName() != null ? test.getMethodName() : test.getClassName();
    out.println();
    out.println("Skipped part \"" + name
        + "\": " + (reason == null || reason.isEmpty() ? "no reason" : reason));
  }
}
