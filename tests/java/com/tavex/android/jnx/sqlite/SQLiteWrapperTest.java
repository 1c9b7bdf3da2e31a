package com.tavex.android.jnx.sqlite;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class SQLiteWrapperTest {
  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  @Test
  public void opensExecutesAndCloses() {
    File file = new File(folder.getRoot(), "é.db");
    SQLiteWrapper database = new SQLiteWrapper();
    try (database) {
      assertRaises("Cannot open database: ", () -> database.open(folder.getRoot() + "/no/x.db"));
      assertTrue(database.open(file.getPath()));
      database.execute("no statement at all");
      database.execute("create table t(a)");
      assertEquals(0, database.closeDatabase());
    }
    assertTrue(file.length() > 0);
    assertRaises("The native object is null.", () -> database.execute("select 1"));
  }
}
