package com.tavex.android.jnx;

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
    core.addListener(new RunListener() {
      @Override
      public void testAssumptionFailure(Failure failure) {
        skipped(failure.getDescription(), failure.getMessage());
      }

      @Override
      public void testIgnored(Description description) {
        skipped(description, "ignored");
      }
    });
    Class<?>[] classes = new Class<?>[ classNames.length ];
    for (int i = 0; i < classNames.length; ++i) {
      classes[i] = Class.forName(classNames[i]);
    }
    Result result = core.run(classes);
    System.exit(result.wasSuccessful() ? 0 : 1);
  }

  // On a line of its own, after the dot that JUnit's listener prints for each test.
  private static void skipped(Description test, String reason) {
    System.out.println();
    System.out.println("Skipped part \"" + test.getMethodName()
        + "\": " + (reason == null ? "no reason" : reason));
  }
}
